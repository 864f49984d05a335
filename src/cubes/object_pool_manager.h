#pragma once

#include <string>
#include <vector>

#include "cubes/pool_type.h"
#include "platform/scene/scene.h"
#include "platform/scene/single_instance.h"

/// The free objects made from one template.
struct PooledObjectInfo {
    std::string LookupString;  ///< the template's name
    std::vector<platform::GameObject*> InactiveObjects;
};

/// Hands out objects made from templates and takes them back, so that cubes, boards, labels
/// and effects are never created or destroyed during play. A pooled object keeps its name,
/// the template's name plus "(Clone)", so the name tells which record it belongs to.
///
/// The operations are class-wide and reach the scene's one pool object: the registry and the
/// holders belong to it and go with the scene that made the objects.
class ObjectPoolManager : public platform::Component,
                          public platform::SingleInstance<ObjectPoolManager> {
  public:
    /// One record per template name ever requested.
    std::vector<PooledObjectInfo> ObjectPools;

    static platform::GameObject& SpawnObject(const platform::Template& objectToSpawn,
                                             glm::vec3 spawnPosition, glm::quat spawnRotation,
                                             PoolType poolType = PoolType::None);
    /// Hides the object and keeps it for the next request of its template; its resettable
    /// components put it back into a neutral state first.
    static void ReturnObjectToPool(platform::GameObject& obj);
    static platform::GameObject* SetParentObject(PoolType poolType);

    void Awake() override;

  private:
    void SetupEmpties();
    PooledObjectInfo* FindPool(const std::string& lookup);
    static ObjectPoolManager& Pool();

    platform::GameObject* _objectPoolEmptyHolder = nullptr;
    platform::GameObject* _particleSystemsEmpty = nullptr;
    platform::GameObject* _cubesEmpty = nullptr;
    platform::GameObject* _gameObjectsEmpty = nullptr;
};
