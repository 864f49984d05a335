#include "cubes/object_pool_manager.h"

#include "cubes/cube_controller.h"
#include "platform/log/log.h"
#include "platform/scene/physics_components.h"

using platform::GameObject;

namespace {
// The scene's naming rule for copies appends "(Clone)".
constexpr size_t kCopySuffixLength = 7;
}  // namespace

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

ObjectPoolManager::~ObjectPoolManager() {
    ObjectPools.clear();
    _particleSystemsEmpty = _cubesEmpty = _gameObjectsEmpty = nullptr;
}

PooledObjectInfo* ObjectPoolManager::FindPool(const std::string& lookup) {
    for (PooledObjectInfo& p : ObjectPools)
        if (p.LookupString == lookup) return &p;
    return nullptr;
}

GameObject& ObjectPoolManager::SpawnObject(const platform::Template& objectToSpawn,
                                           glm::vec3 spawnPosition, glm::quat spawnRotation,
                                           PoolType poolType) {
    PooledObjectInfo* pool = FindPool(objectToSpawn.name);
    if (!pool) {
        ObjectPools.push_back({objectToSpawn.name, {}});
        pool = &ObjectPools.back();
    }

    GameObject* spareObject = nullptr;
    for (GameObject* o : pool->InactiveObjects) {
        if (o->Exists()) {
            spareObject = o;
            break;
        }
    }

    if (!spareObject) {
        GameObject& made =
            platform::Scene::Current().Instantiate(objectToSpawn, spawnPosition, spawnRotation);
        if (GameObject* holder = SetParentObject(poolType)) made.SetParent(holder);
        return made;
    }
    spareObject->transform().SetPosition(spawnPosition);
    spareObject->transform().SetRotation(spawnRotation);
    std::erase(pool->InactiveObjects, spareObject);  // only one occurrence is ever listed
    spareObject->SetActive(true);
    return *spareObject;
}

void ObjectPoolManager::ReturnObjectToPool(GameObject& obj) {
    if (auto* cube = obj.GetComponent<CubeController>()) {
        if (auto* rb = obj.GetComponent<platform::Rigidbody>()) rb->SetKinematic(true);
        cube->isThrowing = false;
        obj.tag = "Untagged";
    }

    const std::string& name = obj.name;
    PooledObjectInfo* pool = name.size() >= kCopySuffixLength
                                 ? FindPool(name.substr(0, name.size() - kCopySuffixLength))
                                 : nullptr;
    if (!pool) {
        platform::Log::Warning("Trying to release an object that is not pooled: " + name);
        return;
    }
    obj.SetActive(false);
    pool->InactiveObjects.push_back(&obj);
}

GameObject* ObjectPoolManager::SetParentObject(PoolType poolType) {
    switch (poolType) {
        case PoolType::ParticleSystem:
            return _particleSystemsEmpty;
        case PoolType::Cube:
            return _cubesEmpty;
        case PoolType::Gameobject:
            return _gameObjectsEmpty;
        default:
            return nullptr;
    }
}
