/*
 * Builds tweens out of two lambdas, one that reads a start value and one that applies an
 * interpolated value, and registers them with the scene's TweenManager. Values travel as four
 * floats, with the unused slots at zero. The tweens on objects and texts use the game object's
 * address as their key, which is what lets KillTweens find them all.
 */
#include "platform/scene/tweens.h"

#include "platform/scene/game_object.h"
#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"

namespace platform {
namespace {

using Values = std::array<float, 4>;

TweenManager& Manager(const GameObject& o) {
    return o.scene().Tweens();
}

}  // namespace

TweenHandle MoveTo(GameObject& o, glm::vec3 to, float duration) {
    // The lambdas hold a raw pointer to the transform, so the tween must be gone before the object
    // is.
    Transform* t = &o.transform();
    const TweenId id = Manager(o).Add(
        &o, 3,
        [t] {
            const glm::vec3 p = t->Position();
            return Values{p.x, p.y, p.z, 0};
        },
        {to.x, to.y, to.z, 0}, duration,
        [t](const Values& v) {
            t->SetPosition({v[0], v[1], v[2]});
        });
    return {Manager(o), id};
}

namespace {
TweenHandle MoveAxis(GameObject& o, int axis, float value, float duration) {
    Transform* t = &o.transform();
    const TweenId id = Manager(o).Add(
        &o, 1,
        [t, axis] {
            return Values{t->Position()[axis], 0, 0, 0};
        },
        {value, 0, 0, 0}, duration,
        [t, axis](const Values& v) {
            // The position is read again at each step and one axis replaced, so MoveX and MoveZ
            // can run together on one object.
            glm::vec3 p = t->Position();
            p[axis] = v[0];
            t->SetPosition(p);
        });
    return {Manager(o), id};
}
}  // namespace

TweenHandle MoveX(GameObject& o, float x, float duration) {
    return MoveAxis(o, 0, x, duration);
}
TweenHandle MoveZ(GameObject& o, float z, float duration) {
    return MoveAxis(o, 2, z, duration);
}

TweenHandle ScaleTo(GameObject& o, float scale, float duration) {
    Transform* t = &o.transform();
    const TweenId id = Manager(o).Add(
        &o, 3,
        [t] {
            const glm::vec3 s = t->LocalScale();
            return Values{s.x, s.y, s.z, 0};
        },
        {scale, scale, scale, 0}, duration,
        [t](const Values& v) { t->SetLocalScale(glm::vec3(v[0], v[1], v[2])); });
    return {Manager(o), id};
}

TweenHandle RotateTo(GameObject& o, glm::vec3 euler, float duration) {
    Transform* t = &o.transform();
    const glm::quat target = QuatFromEuler(euler);
    if (duration <= 0.0f) {  // "turn now": no tween needed
        t->SetRotation(target);
        return {Manager(o), 0};
    }
    // The manager interpolates only a fraction from 0 to 1, and slerp turns it into a rotation:
    // 0.5 lies halfway along the arc. The start rotation is shared because the reading lambda
    // writes it and the applying lambda uses it.
    auto start = std::make_shared<glm::quat>(t->Rotation());
    const TweenId id = Manager(o).Add(
        &o, 1,
        [t, start] {
            *start = t->Rotation();
            return Values{0, 0, 0, 0};
        },
        {1, 0, 0, 0}, duration,
        [t, start, target](const Values& v) { t->SetRotation(glm::slerp(*start, target, v[0])); });
    return {Manager(o), id};
}

TweenHandle ShakePosition(GameObject& o, float duration, float strength, int vibrato) {
    Transform* t = &o.transform();
    // The origin is fixed when the call is made. Offsets are added to it and not to the current
    // position, so they do not add up, and other moves made during the shake are overwritten.
    auto origin = std::make_shared<glm::vec3>(t->Position());
    const TweenId id = Manager(o).AddShake(
        &o, strength, duration, vibrato, [t, origin](const TweenManager::Offset& v) {
            t->SetPosition(*origin + glm::vec3(v[0], v[1], v[2]));
        });
    return {Manager(o), id};
}

TweenHandle FadeText(TextMesh& text, float alpha, float duration) {
    TextMesh* m = &text;
    // The key is the text's object and not the text itself, so KillTweens on that object also
    // stops the fade.
    GameObject& o = text.gameObject();
    const TweenId id = Manager(o).Add(
        &o, 1,
        [m] {
            return Values{m->color.a, 0, 0, 0};
        },
        {alpha, 0, 0, 0}, duration, [m](const Values& v) { m->color.a = v[0]; });
    return {Manager(o), id};
}

TweenHandle TweenFloat(const void* target, float from, float to, float duration,
                       std::function<void(float)> apply) {
    // The target is a bare pointer with no scene to ask, so the current scene's manager runs the
    // tween.
    TweenManager& m = Scene::Current().Tweens();
    const TweenId id = m.Add(
        target, 1,
        [from] {
            return Values{from, 0, 0, 0};
        },
        {to, 0, 0, 0}, duration, [f = std::move(apply)](const Values& v) { f(v[0]); });
    return {m, id};
}

int KillTweens(const GameObject& o, bool complete) {
    return Manager(o).Kill(&o, complete);
}

}  // namespace platform
