#pragma once

#include <string>

namespace platform {

/// The device's own identifier for the online record: 32 random hexadecimal digits made at the
/// first start and kept in dataDir ("device-id.txt"). Never derived from the machine id, which
/// other programs can read and link. With no data directory, or one that cannot be written,
/// the identifier lives for this run only (logged).
std::string DeviceIdentifier(const std::string& dataDir);

/// Replaces the stored identifier with a fresh one and returns it: the device starts a new
/// online identity (its old one is held by a secret it no longer has).
std::string NewDeviceIdentifier(const std::string& dataDir);

}  // namespace platform
