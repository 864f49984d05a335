/*
 * Turns the scene's current state into the draw lists of one frame. BuildRenderFrame empties the
 * lists in `out`, copies the main camera, then walks the active objects and lets the type of each
 * enabled component decide what it adds. Boxes get their matrix through scene.effects, which also
 * appends its own draws once the walk is over.
 */
#include "platform/scene/frame_builder.h"

#include <glm/gtc/matrix_transform.hpp>

#include "platform/scene/camera.h"
#include "platform/scene/physics_components.h"
#include "platform/scene/render_components.h"
#include "platform/scene/scene.h"

namespace platform {
namespace {

void AddRenderer(const MeshRenderer& r, const glm::mat4& world, bool castShadow, RenderFrame& out) {
    const std::string* label = r.faceLabel ? &r.faceLabel->text : nullptr;
    for (const MeshRenderer::Part& part : r.parts) {
        BoxDraw& box = out.boxes.emplace_back();
        box.model = world * part.local;
        const int m = part.material;
        // An index outside the list or an empty slot gives opaque magenta: with two materials,
        // parts asking for -1 or 2 are both drawn that way, and the list is never read out of
        // range.
        box.color = (m >= 0 && size_t(m) < r.materials.size() && r.materials[size_t(m)])
                        ? r.materials[size_t(m)]->color
                        : glm::vec4(1.0f, 0.0f, 1.0f, 1.0f);
        if (label) box.label = *label;
        box.castShadow = castShadow;
    }
}

void AddTrail(const TrailRenderer& t, RenderFrame& out) {
    // One point spans no length, so a ribbon starts at the second.
    if (t.Points().size() < 2) return;
    TrailDraw& d = out.trails.emplace_back();
    d.points.clear();
    for (const TrailRenderer::Point& p : t.Points()) d.points.push_back(p.position);
    d.width = t.width;
    d.color = t.color;
}

}  // namespace

void BuildRenderFrame(Scene& scene, RenderFrame& out) {
    out.boxes.clear();
    out.lines.clear();
    out.trails.clear();
    out.particles.clear();
    out.texts.clear();
    // Without a main camera `out.camera` is left alone, so a reused frame keeps the view of the
    // previous call.
    if (Camera* cam = scene.mainCamera) {
        out.camera.view = cam->ViewMatrix();
        out.camera.projection = cam->ProjectionMatrix();
        out.camera.position = cam->transform().Position();
    }
    for (const auto& obj : scene.Objects()) {
        if (!obj->ActiveInHierarchy()) continue;
        for (const auto& c : obj->Components()) {
            if (!c->Enabled()) continue;
            if (auto* r = dynamic_cast<const MeshRenderer*>(c.get())) {
                // Objects with a body of their own (cubes) cast shadows; boards receive them.
                const bool moving = obj->GetComponent<Rigidbody>() != nullptr;
                const glm::mat4 world =
                    scene.effects.ShapeOf(obj.get(), obj->transform().LocalToWorld());
                AddRenderer(*r, world, moving, out);
            } else if (auto* t = dynamic_cast<const TextMesh*>(c.get())) {
                // Face text is skipped because AddRenderer already copies it into the boxes it
                // labels; drawing it here would show it twice.
                if (t->onFace || t->text.empty() || t->color.a <= 0.0f) continue;
                TextDraw3D& d = out.texts.emplace_back();
                d.model = obj->transform().LocalToWorld();
                d.text = t->text;
                d.color = t->color;
                d.height = t->height;
            } else if (auto* trail = dynamic_cast<const TrailRenderer*>(c.get())) {
                AddTrail(*trail, out);
            } else if (auto* line = dynamic_cast<const LineRenderer*>(c.get())) {
                // Only the position is added: turning or scaling the object does not turn or
                // stretch the line.
                const glm::vec3 at = obj->transform().Position();
                out.lines.push_back({at + line->from, at + line->to, line->width, line->color});
            } else if (auto* ps = dynamic_cast<const ParticleSystem*>(c.get())) {
                for (const ParticleSystem::Particle& p : ps->Particles()) {
                    // Falls from 1 at birth to 0 at the end of the lifetime. Doubled and clamped,
                    // it keeps full alpha for the first half and then fades evenly: at age 0.75 of
                    // a lifetime of 1, life is 0.25 and alpha is halved.
                    const float life = 1.0f - p.age / p.lifetime;
                    glm::vec4 color = p.color;
                    color.a *= glm::clamp(life * 2.0f, 0.0f, 1.0f);
                    out.particles.push_back({p.position, p.size, color});
                }
            }
        }
    }
    scene.effects.AppendDraws(out);
}

}  // namespace platform
