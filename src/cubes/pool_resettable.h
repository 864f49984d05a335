#pragma once

/// A component that puts its object back into a neutral state when the object pool takes the
/// object back. The pool keeps everything else as it was (scale, materials, texts): whoever
/// takes the object out again sets what its role needs.
class PoolResettable {
  public:
    virtual ~PoolResettable() = default;
    virtual void OnReturnedToPool() = 0;
};
