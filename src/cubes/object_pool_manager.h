#pragma once

#include <string>
#include <vector>

#include "cubes/pool_type.h"
#include "platform/scene/scene.h"

/// The free objects made from one template.
struct PooledObjectInfo {
    std::string LookupString;  ///< the template's name
    std::vector<platform::GameObject*> InactiveObjects;
};

/// Hands out objects made from templates and takes them back, so that cubes, boards, labels
/// and effects are never created or destroyed during play. A pooled object keeps its name,
/// the template's name plus "(Clone)", so the name tells which record it belongs to.
class ObjectPoolManager : public platform::Component {
  public:
    /// One record per template name ever requested. The scene owns the objects, so the
    /// registry goes with the scene that made them (the game has one scene for the whole run).
    static inline std::vector<PooledObjectInfo> ObjectPools;

    static platform::GameObject& SpawnObject(const platform::Template& objectToSpawn,
                                             glm::vec3 spawnPosition, glm::quat spawnRotation,
                                             PoolType poolType = PoolType::None);
    static void ReturnObjectToPool(platform::GameObject& obj);
    static platform::GameObject* SetParentObject(PoolType poolType);

    void Awake() override { SetupEmpties(); }
    ~ObjectPoolManager() override;

  private:
    void SetupEmpties();
    static PooledObjectInfo* FindPool(const std::string& lookup);

    platform::GameObject* _objectPoolEmptyHolder = nullptr;
    static inline platform::GameObject* _particleSystemsEmpty = nullptr;
    static inline platform::GameObject* _cubesEmpty = nullptr;
    static inline platform::GameObject* _gameObjectsEmpty = nullptr;
};
