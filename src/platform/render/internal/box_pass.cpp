#include "platform/render/internal/box_pass.h"

#include <algorithm>
#include <cmath>
#include <numeric>
#include <string>

#include <epoxy/gl.h>

#include "platform/render/internal/box_occlusion.h"
#include "platform/render/internal/lit_box_shader.h"
#include "platform/render/internal/shader_sources.h"
#include "platform/render/internal/text_fit.h"

namespace platform {
namespace {

// Labels are rasterised large and mipmapped: a cube can fill much of a phone screen.
constexpr int kLabelPixelSize = 128;
// The rounded band along box edges: this much of the box's smallest side, at most kMaxBevel.
constexpr float kBevelShare = 0.25f;
// The cap takes over once the smallest side passes 0.4: a side of 0.2 gives a band of 0.05, a side
// of 1 gives 0.1 rather than 0.25.
constexpr float kMaxBevel = 0.1f;
// Boxes this close to flat are invisible (a cube scaling in from nothing).
constexpr float kMinDeterminant = 1e-9f;

// Warm sun, a cool sky and a dim warm bounce from the ground: saturated colours keep their
// hue in both light and shade.
const glm::vec3 kSunColor(0.60f, 0.57f, 0.52f);
const glm::vec3 kSkyColor(0.72f, 0.75f, 0.82f);
const glm::vec3 kGroundColor(0.44f, 0.41f, 0.39f);

struct CubeVertex {
    glm::vec3 position;
    glm::vec3 normal;
};

// The unit cube with one normal per face, wound counter-clockwise seen from outside; each
// face's (u, v) pair matches the label axes the shader uses.
void BuildCube(std::vector<CubeVertex>& vertices, std::vector<unsigned short>& indices) {
    // n is the outward normal, and u cross v must equal n. That is what makes the corner order
    // below counter-clockwise from outside; swapping u and v on one face would get it culled.
    struct Face {
        glm::vec3 n, u, v;
    };
    const Face faces[] = {
        {{1, 0, 0}, {0, 0, -1}, {0, 1, 0}}, {{-1, 0, 0}, {0, 0, 1}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}}, {{0, -1, 0}, {1, 0, 0}, {0, 0, 1}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},  {{0, 0, -1}, {-1, 0, 0}, {0, 1, 0}},
    };
    const glm::vec2 corners[] = {{-0.5f, -0.5f}, {0.5f, -0.5f}, {0.5f, 0.5f}, {-0.5f, 0.5f}};
    for (const Face& f : faces) {
        // Corners are not shared between faces, as each face needs its own normal: 24 vertices in
        // all. The second face starts at 4, so its indices are 4, 5, 6, 4, 6, 7.
        auto first = static_cast<unsigned short>(vertices.size());
        for (glm::vec2 c : corners) vertices.push_back({f.n * 0.5f + f.u * c.x + f.v * c.y, f.n});
        for (int i : {0, 1, 2, 0, 2, 3}) indices.push_back(static_cast<unsigned short>(first + i));
    }
}

// The lengths of the model's three axis columns are the box's side lengths, since the cube has
// side 1. They are never negative, so a mirrored model shows only in the determinant.
glm::vec3 AxisLengths(const glm::mat4& m) {
    return {glm::length(glm::vec3(m[0])), glm::length(glm::vec3(m[1])),
            glm::length(glm::vec3(m[2]))};
}

}  // namespace

// Deleting GL objects needs the context still current. The blank texture was handed in by the
// caller and is not deleted here.
BoxPass::~BoxPass() {
    GlObjects::DeleteBuffer(cubeVertices_);
    GlObjects::DeleteBuffer(cubeIndices_);
    GlObjects::DeleteVertexArray(cubeArray_);
}

bool BoxPass::BoxProgram::Build(const char* name, const std::string& fragment) {
    if (!program.Build(name, kBoxVertexShader, fragment.c_str())) return false;
    const ShaderProgram& p = program;
    at = {p.Location("uModel"),      p.Location("uViewProjection"), p.Location("uNormalMatrix"),
          p.Location("uScale"),      p.Location("uBevel"),          p.Location("uColor"),
          p.Location("uLabelColor"), p.Location("uLabel"),          p.Location("uHasLabel"),
          p.Location("uLeftHanded"), p.Location("uLabelSize"),      p.Location("uLabelCapCentre"),
          p.Location("uToLight"),    p.Location("uCameraPosition"), p.Location("uSunColor"),
          p.Location("uSkyColor"),   p.Location("uGroundColor")};
    lit = {p.Location("uEnvSky"),      p.Location("uEnvHorizon"),   p.Location("uEnvFloor"),
           p.Location("uGloss"),       p.Location("uSurfaceY"),     p.Location("uShadowMap"),
           p.Location("uLightMatrix"), p.Location("uFaceOcclusion")};
    return true;
}

bool BoxPass::BuildBoxPrograms(bool highlights) {
    // Without highlights the plain shader lights the same for less, labelled or not.
    const std::string box =
        highlights
            ? std::string("#define BOX_HIGHLIGHTS 1\n") + kBoxFaceShading + kBoxFragmentShader
            : std::string("#define BOX_LABEL 1\n") + kBoxFaceShading + kPlainBoxFragmentShader;
    if (!boxProgram_.Build("box", box)) return false;
    const std::string plain = std::string(kBoxFaceShading) + kPlainBoxFragmentShader;
    if (!highlights && !plainProgram_.Build("plain box", plain)) return false;
    highlights_ = highlights;
    return true;
}

bool BoxPass::SetHighlights(bool highlights) {
    return highlights == highlights_ || BuildBoxPrograms(highlights);
}

bool BoxPass::SetLighting(bool glossy, bool shadows) {
    if (glossy == glossy_ && (!glossy || shadows == litShadows_)) return true;
    glossy_ = false;
    if (!glossy) return true;
    const std::string lit = std::string(shadows ? "#define LIT_SHADOWS 1\n" : "") +
                            kBoxFaceShading + kLitBoxFragmentShader;
    if (!litProgram_.Build("lit box", lit)) return false;
    glossy_ = true;
    litShadows_ = shadows;
    return true;
}

bool BoxPass::Init(GlObjects& objects, unsigned blankTexture, bool highlights) {
    blankTexture_ = blankTexture;
    if (!BuildBoxPrograms(highlights)) return false;
    if (!blobProgram_.Build("blob shadow", kBlobVertexShader, kBlobFragmentShader)) return false;
    blobViewProjection_ = blobProgram_.Location("uViewProjection");

    std::vector<CubeVertex> vertices;
    std::vector<unsigned short> indices;
    BuildCube(vertices, indices);
    cubeArray_ = objects.NewVertexArray();
    cubeVertices_ = objects.NewBuffer();
    cubeIndices_ = objects.NewBuffer();
    glBindVertexArray(cubeArray_);
    glBindBuffer(GL_ARRAY_BUFFER, cubeVertices_);
    glBufferData(GL_ARRAY_BUFFER, GLsizeiptr(vertices.size() * sizeof(CubeVertex)), vertices.data(),
                 GL_STATIC_DRAW);
    glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, cubeIndices_);
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, GLsizeiptr(indices.size() * sizeof(unsigned short)),
                 indices.data(), GL_STATIC_DRAW);
    glEnableVertexAttribArray(0);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, sizeof(CubeVertex),
                          reinterpret_cast<const void*>(offsetof(CubeVertex, position)));
    glEnableVertexAttribArray(1);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, sizeof(CubeVertex),
                          reinterpret_cast<const void*>(offsetof(CubeVertex, normal)));
    glBindVertexArray(0);

    blobBuffer_.Create(objects, sizeof(BlobVertex),
                       {{0, 3, offsetof(BlobVertex, position)},
                        {1, 2, offsetof(BlobVertex, offset)},
                        {2, 1, offsetof(BlobVertex, opacity)}});
    return true;
}

void BoxPass::BeginBoxes(const SceneView& view) {
    const int leftHanded = glm::determinant(glm::mat3(view.view)) < 0.0f ? 1 : 0;
    for (BoxProgram* p : {&plainProgram_, &boxProgram_, &litProgram_}) {
        if (p == &plainProgram_ && highlights_) continue;
        if (p == &litProgram_ && !glossy_) continue;
        p->program.Use();
        ShaderProgram::Set(p->at.viewProjection, view.viewProjection);
        ShaderProgram::Set(p->at.toLight, view.toLight);
        ShaderProgram::Set(p->at.cameraPosition, view.cameraPosition);
        ShaderProgram::Set(p->at.sunColor, kSunColor);
        ShaderProgram::Set(p->at.skyColor, kSkyColor);
        ShaderProgram::Set(p->at.groundColor, kGroundColor);
        ShaderProgram::Set(p->at.label, 0);
        ShaderProgram::Set(p->at.leftHanded, leftHanded);
    }
    if (glossy_) {
        const LitLocations& at = litProgram_.lit;
        ShaderProgram::Set(at.envSky, view.envSky);
        ShaderProgram::Set(at.envHorizon, view.envHorizon);
        ShaderProgram::Set(at.envFloor, view.envFloor);
        ShaderProgram::Set(at.shadowMap, 1);
        // Without a map this frame every point maps outside it: all in sunlight.
        ShaderProgram::Set(at.lightMatrix, view.shadowMap ? view.shadowMatrix : glm::mat4(0));
        glActiveTexture(GL_TEXTURE1);
        glBindTexture(GL_TEXTURE_2D, view.shadowMap);
    }
    current_ = glossy_ ? &litProgram_ : &boxProgram_;  // the last one used above
    glActiveTexture(GL_TEXTURE0);
    glBindVertexArray(cubeArray_);
}

void BoxPass::UseProgram(const BoxProgram& program) {
    if (current_ == &program) return;
    program.program.Use();
    current_ = &program;
}

void BoxPass::SetLabel(const BoxDraw& box, glm::vec3 scale, const SceneView& view,
                       TextTextureCache& texts) {
    const Locations& at = current_->at;
    const TextTexture* label = nullptr;
    if (!box.label.empty()) {
        label = texts.Get({FontFace::Latin, true, kLabelPixelSize, 0, true, box.label, true},
                          view.frame);
    }
    if (!label || label->metrics.lineHeight <= 0) {
        ShaderProgram::Set(at.hasLabel, 0);
        glBindTexture(GL_TEXTURE_2D, blankTexture_);
        return;
    }
    const FontMetrics& m = label->metrics;
    float aspect = float(label->width) / float(label->height);
    float capShare = m.capHeight / float(label->height);
    // Faces across x show the box's z and y extents, across y its x and z, across z x and y.
    glm::vec2 sizes[3] = {FitLabelToFace(aspect, capShare, {scale.z, scale.y}),
                          FitLabelToFace(aspect, capShare, {scale.x, scale.z}),
                          FitLabelToFace(aspect, capShare, {scale.x, scale.y})};
    // The shader divides by these sizes: a label that fits no face is not drawn at all.
    for (glm::vec2 size : sizes) {
        if (!(size.x > 0 && size.y > 0 && std::isfinite(size.x) && std::isfinite(size.y))) {
            ShaderProgram::Set(at.hasLabel, 0);
            glBindTexture(GL_TEXTURE_2D, blankTexture_);
            return;
        }
    }
    glUniform2fv(at.labelSize, 3, &sizes[0].x);
    ShaderProgram::Set(at.labelCapCentre, (m.ascent - 0.5f * m.capHeight) / float(label->height));
    ShaderProgram::Set(at.labelColor, box.labelColor);
    ShaderProgram::Set(at.hasLabel, 1);
    glBindTexture(GL_TEXTURE_2D, label->texture);
}

void BoxPass::DrawBox(const BoxDraw& box, const SceneView& view, TextTextureCache& texts,
                      float surfaceY, const std::array<float, 6>& faces) {
    glm::mat3 linear(box.model);
    float determinant = glm::determinant(linear);
    if (!(std::abs(determinant) > kMinDeterminant)) return;
    // Without highlights an unlabelled box looks the same from the plain shader, for less.
    if (glossy_)
        UseProgram(litProgram_);
    else
        UseProgram(box.label.empty() && !highlights_ ? plainProgram_ : boxProgram_);
    const Locations& at = current_->at;
    if (glossy_) {
        // Cubes are polished; the board and its walls have a softer sheen.
        ShaderProgram::Set(current_->lit.gloss, box.castShadow ? 1.0f : 0.3f);
        ShaderProgram::Set(current_->lit.surfaceY, surfaceY);
        glUniform1fv(current_->lit.faceOcclusion, 6, faces.data());
    }
    glm::vec3 scale = AxisLengths(box.model);
    float smallest = std::min({scale.x, scale.y, scale.z});
    ShaderProgram::Set(at.model, box.model);
    ShaderProgram::Set(at.normalMatrix, glm::transpose(glm::inverse(linear)));
    ShaderProgram::Set(at.scale, scale);
    ShaderProgram::Set(at.bevel, std::min(kMaxBevel, kBevelShare * smallest));
    ShaderProgram::Set(at.color, box.color);
    SetLabel(box, scale, view, texts);
    // A mirrored model turns the cube inside out; flip the front face so culling still works.
    // A mirroring view (a left-handed game space) flips the winding on screen as well.
    const bool viewMirrored = glm::determinant(glm::mat3(view.view)) < 0.0f;
    glFrontFace((determinant < 0) != viewMirrored ? GL_CW : GL_CCW);
    glDrawElements(GL_TRIANGLES, 36, GL_UNSIGNED_SHORT, nullptr);
}

void BoxPass::DrawOpaque(const std::vector<BoxDraw>& boxes, const SceneView& view,
                         TextTextureCache& texts) {
    // Nearest first, and the board (what receives shadows) after the cubes on it: the depth
    // test then drops the hidden pixels before they are shaded.
    order_.clear();
    depth_.assign(boxes.size(), 0.0f);
    for (size_t i = 0; i < boxes.size(); ++i) {
        const BoxDraw& box = boxes[i];
        if (!(box.color.a >= 1.0f)) continue;
        order_.push_back(i);
        depth_[i] = (view.view * box.model[3]).z;  // more negative is farther away
    }
    std::stable_sort(order_.begin(), order_.end(), [&](size_t a, size_t b) {
        const bool aCasts = boxes[a].castShadow, bCasts = boxes[b].castShadow;
        if (aCasts != bCasts) return aCasts;
        return depth_[a] > depth_[b];
    });
    BeginBoxes(view);
    if (glossy_) {
        // Each cube's sides darken towards what it stands on and where other cubes are close.
        SurfacesUnder(boxes, kNoSurface, surfaceY_);
        faceOcclusion_.assign(boxes.size(), {});
        for (size_t i : order_)
            if (boxes[i].castShadow) faceOcclusion_[i] = FaceOcclusion(boxes, i);
    }
    for (size_t i : order_) {
        if (glossy_)
            DrawBox(boxes[i], view, texts, surfaceY_[i], faceOcclusion_[i]);
        else
            DrawBox(boxes[i], view, texts);
    }
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0);
}

void BoxPass::DrawShadows(const RenderFrame& frame, const SceneView& view) {
    blobVertices_.clear();
    AppendBlobShadows(frame.boxes, -view.toLight, blobVertices_, view.shadowMap != 0);
    if (blobVertices_.empty()) return;
    blobProgram_.Use();
    ShaderProgram::Set(blobViewProjection_, view.viewProjection);
    blobBuffer_.Upload(blobVertices_.data(), blobVertices_.size() * sizeof(BlobVertex));
    glDrawArrays(GL_TRIANGLES, 0, GLsizei(blobVertices_.size()));
}

void BoxPass::DrawTransparent(const RenderFrame& frame, const SceneView& view,
                              TextTextureCache& texts) {
    order_.clear();
    depth_.assign(frame.boxes.size(), 0.0f);
    for (size_t i = 0; i < frame.boxes.size(); ++i) {
        const BoxDraw& box = frame.boxes[i];
        if (!(box.color.a >= 1.0f) && box.color.a > 0.0f) {
            order_.push_back(i);
            depth_[i] = (view.view * box.model[3]).z;  // more negative is farther away
        }
    }
    if (order_.empty()) return;
    std::stable_sort(order_.begin(), order_.end(),
                     [&](size_t a, size_t b) { return depth_[a] < depth_[b]; });
    BeginBoxes(view);
    for (size_t i : order_) DrawBox(frame.boxes[i], view, texts);
    glFrontFace(GL_CCW);
    glActiveTexture(GL_TEXTURE0);
}

}  // namespace platform
