#pragma once

#include <exception>
#include <string>
#include <string_view>
#include <type_traits>
#include <utility>

namespace platform {

/// Writes an exception that escaped the game's code to the engine log as one error line,
/// "Uncaught exception in <where>: <message>; carrying on".
void LogEscapedException(std::string_view where, std::exception_ptr error) noexcept;

/// The engine's boundary around the game's code. Every component hook, timed-task step, button
/// handler, tween callback and ad event runs inside one: an exception that leaves the game's
/// code there is logged and the engine carries on with the next callback, so a failing service
/// call (an ad SDK that throws) never ends the process. `where` says what ran: a text, or a
/// callable returning one, asked only when something was thrown.
template <class F, class Where>
void RunGuarded(Where&& where, F&& f) noexcept {
    try {
        std::forward<F>(f)();
    } catch (...) {
        if constexpr (std::is_invocable_v<Where>) {
            std::string text;
            try {
                text = where();
            } catch (...) {
                text = "a callback";
            }
            LogEscapedException(text, std::current_exception());
        } else {
            LogEscapedException(where, std::current_exception());
        }
    }
}

}  // namespace platform
