#pragma once

/// Decides only which holder object a newly made pooled object is placed under.
enum class PoolType : int {
    ParticleSystem = 0,  ///< "Particle Effects"
    Cube = 1,            ///< "Cubes"
    Gameobject = 2,      ///< "Game Objects"
    None = 3,            ///< no holder: the object stays at the top of the scene
};
