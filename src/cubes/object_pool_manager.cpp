/*
 * Lends out scene objects by template name. A spawn finds or adds the record for the name and
 * wakes a spare from it, or instantiates a copy when there is none; a return derives the same name
 * from the object, switches it off and lists it as spare. Both need the instance that Awake
 * registers.
 */
#include "cubes/object_pool_manager.h"

#include <stdexcept>

#include "cubes/pool_resettable.h"
#include "platform/log/log.h"

using platform::GameObject;

namespace {
// The scene's naming rule for copies appends "(Clone)".
constexpr size_t kCopySuffixLength = 7;
}  // namespace

void ObjectPoolManager::Awake() {
    if (RegisterInstance(this)) SetupEmpties();
}

ObjectPoolManager& ObjectPoolManager::Pool() {
    // The scene builds its pool first of all; spawning without one is a broken scene.
    if (!Instance) throw std::logic_error("the scene has no ObjectPoolManager");
    return *Instance;
}

void ObjectPoolManager::SetupEmpties() {
    platform::Scene& s = scene();
    _objectPoolEmptyHolder = &s.CreateObject("Pooled Objects");
    _particleSystemsEmpty = &s.CreateObject("Particle Effects");
    _particleSystemsEmpty->SetParent(_objectPoolEmptyHolder);
    _cubesEmpty = &s.CreateObject("Cubes");
    _cubesEmpty->SetParent(_objectPoolEmptyHolder);
    _gameObjectsEmpty = &s.CreateObject("Game Objects");
    _gameObjectsEmpty->SetParent(_objectPoolEmptyHolder);
}

// The result points into the vector, so it holds only until the next record is added.
PooledObjectInfo* ObjectPoolManager::FindPool(const std::string& lookup) {
    for (PooledObjectInfo& p : ObjectPools)
        if (p.LookupString == lookup) return &p;
    return nullptr;
}

GameObject& ObjectPoolManager::SpawnObject(const platform::Template& objectToSpawn,
                                           glm::vec3 spawnPosition, glm::quat spawnRotation,
                                           PoolType poolType) {
    ObjectPoolManager& manager = Pool();
    PooledObjectInfo* pool = manager.FindPool(objectToSpawn.name);
    if (!pool) {
        manager.ObjectPools.push_back({objectToSpawn.name, {}});
        // Taken after the push, which may move all records in memory.
        pool = &manager.ObjectPools.back();
    }

    GameObject* spareObject = nullptr;
    // Entries that no longer exist are passed over but stay listed.
    for (GameObject* o : pool->InactiveObjects) {
        if (o->Exists()) {
            spareObject = o;
            break;
        }
    }

    if (!spareObject) {
        GameObject& made =
            platform::Scene::Current().Instantiate(objectToSpawn, spawnPosition, spawnRotation);
        // Only a new object is placed under a holder; a reused one ignores poolType and keeps its
        // parent.
        if (GameObject* holder = SetParentObject(poolType)) made.SetParent(holder);
        return made;
    }
    spareObject->transform().SetPosition(spawnPosition);
    spareObject->transform().SetRotation(spawnRotation);
    std::erase(pool->InactiveObjects, spareObject);  // only one occurrence is ever listed
    // Activated last, so code that runs on enabling already sees the new place.
    spareObject->SetActive(true);
    return *spareObject;
}

void ObjectPoolManager::ReturnObjectToPool(GameObject& obj) {
    for (const auto& c : obj.Components())
        if (auto* resettable = dynamic_cast<PoolResettable*>(c.get()))
            resettable->OnReturnedToPool();

    const std::string& name = obj.name;
    // "Cube(Clone)" has 11 characters and gives "Cube". Without the length test a name under 7
    // characters would wrap the unsigned subtraction.
    PooledObjectInfo* pool = name.size() >= kCopySuffixLength
                                 ? Pool().FindPool(name.substr(0, name.size() - kCopySuffixLength))
                                 : nullptr;
    if (!pool) {
        // The resettable components have run by now; the object itself stays active and unlisted.
        platform::Log::Warning("Trying to release an object that is not pooled: " + name);
        return;
    }
    obj.SetActive(false);
    pool->InactiveObjects.push_back(&obj);
}

GameObject* ObjectPoolManager::SetParentObject(PoolType poolType) {
    ObjectPoolManager& manager = Pool();
    switch (poolType) {
        case PoolType::ParticleSystem:
            return manager._particleSystemsEmpty;
        case PoolType::Cube:
            return manager._cubesEmpty;
        case PoolType::Gameobject:
            return manager._gameObjectsEmpty;
        default:
            return nullptr;
    }
}
