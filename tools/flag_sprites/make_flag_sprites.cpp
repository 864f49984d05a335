// Makes the game's flag sprites at build time: one small PNG per country of data/countries.txt,
// in the table's order (000.png ...), from Debian's iso-flags-png-320x240, and 183.png, the
// default flag, drawn here. A country the package lacks gets a drawn stand-in and a warning.
//
//   make_flag_sprites COUNTRIES FLAG_DIR OUT_DIR [WIDTH HEIGHT]

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include <stb_image.h>
#include <stb_image_resize.h>
#include <stb_image_write.h>

namespace {

constexpr int kDefaultFlag = 183;

struct Rgba {
    float r, g, b, a;
};

// Where the flag lies in the sprite: the package's flags are about 10:7, the sprite 4:3, so a
// flag fills the width and leaves thin transparent bands above and below.
struct Box {
    int x, y, w, h;
};
Box FlagBox(int w, int h) {
    const int bh = std::min(h, int(std::lround(w * 186.0 / 266.0)));
    return {0, (h - bh) / 2, w, bh};
}

struct Picture {
    int w = 0, h = 0;
    std::vector<unsigned char> px;  // RGBA
};

// The two-letter codes of the table, in index order; comment and blank lines skipped.
std::vector<std::string> ReadCodes(const std::string& path) {
    std::vector<std::string> codes;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) {
        if (line.empty() || line[0] == '#') continue;
        codes.push_back(line.substr(0, line.find('\t')));
    }
    return codes;
}

// A painter gives the colour at a point of the unit rectangle (x right, y down, 0..1; the
// flag is 4:3, so y spans 0.75 of x's units as `aspect` tells).
using Painter = std::function<Rgba(float x, float y)>;

// Four by four samples a pixel, so that drawn edges are smooth.
Picture Paint(int w, int h, const Painter& paint) {
    Picture p{w, h, std::vector<unsigned char>(size_t(w) * h * 4)};
    constexpr int kSamples = 4;
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x) {
            Rgba sum{0, 0, 0, 0};
            for (int sy = 0; sy < kSamples; ++sy)
                for (int sx = 0; sx < kSamples; ++sx) {
                    const Rgba c =
                        paint((x + (sx + 0.5f) / kSamples) / w, (y + (sy + 0.5f) / kSamples) / h);
                    sum = {sum.r + c.r * c.a, sum.g + c.g * c.a, sum.b + c.b * c.a, sum.a + c.a};
                }
            unsigned char* o = &p.px[(size_t(y) * w + x) * 4];
            const float n = kSamples * kSamples;
            const float a = sum.a / n;
            auto channel = [&](float premultiplied) {
                return (unsigned char)std::lround(
                    std::clamp(a > 0 ? premultiplied / n / a : 0.0f, 0.0f, 1.0f) * 255);
            };
            o[0] = channel(sum.r);
            o[1] = channel(sum.g);
            o[2] = channel(sum.b);
            o[3] = (unsigned char)std::lround(a * 255);
        }
    return p;
}

// A drawn flag in the box, its corners rounded like the package's.
Painter InBox(const Box& box, int w, int h, Painter paint) {
    return [=](float x, float y) -> Rgba {
        const float px = x * w - box.x, py = y * h - box.y;
        const float r = box.w * 0.06f;
        const float dx = std::max({r - px, px - (box.w - r), 0.0f});
        const float dy = std::max({r - py, py - (box.h - r), 0.0f});
        if (px < 0 || py < 0 || px > box.w || py > box.h || dx * dx + dy * dy > r * r)
            return {0, 0, 0, 0};
        return paint(px / box.w, py / box.h);
    };
}

// Whether (x, y) lies inside a five-pointed star of outer radius r centred at (cx, cy), one
// point up; in pixel-square units (x and y already scaled alike).
bool InStar(float x, float y, float cx, float cy, float r) {
    constexpr float kPi = 3.14159265f;
    const float inner = r * 0.382f;
    // the star as ten corners; even-odd test against its outline
    float vx[10], vy[10];
    for (int i = 0; i < 10; ++i) {
        const float angle = -kPi / 2 + i * kPi / 5;
        const float radius = i % 2 ? inner : r;
        vx[i] = cx + radius * std::cos(angle);
        vy[i] = cy + radius * std::sin(angle);
    }
    bool inside = false;
    for (int i = 0, j = 9; i < 10; j = i++)
        if ((vy[i] > y) != (vy[j] > y) &&
            x < (vx[j] - vx[i]) * (y - vy[i]) / (vy[j] - vy[i]) + vx[i])
            inside = !inside;
    return inside;
}

// Our own default flag: a white globe with a meridian and two parallels on slate blue, for a
// player whose country is not known.
Rgba DefaultFlag(float x, float y) {
    const Rgba field{0.28f, 0.36f, 0.52f, 1};
    const Rgba line{0.93f, 0.95f, 0.98f, 1};
    const float px = (x - 0.5f) * 4, py = (y - 0.5f) * 2.8f;  // the box's 10:7, centred
    const float d = std::sqrt(px * px + py * py);
    constexpr float kRadius = 1.05f, kStroke = 0.09f;
    if (std::abs(d - kRadius) < kStroke) return line;
    if (d < kRadius) {
        const float ellipse = std::sqrt(px * px / 0.2f + py * py) - kRadius;  // the meridian
        if (std::abs(ellipse) < kStroke * 0.8f || std::abs(px) < kStroke * 0.6f) return line;
        if (std::abs(std::abs(py) - 0.45f) < kStroke * 0.6f) return line;
        if (std::abs(py) < kStroke * 0.6f) return line;
    }
    return field;
}

// Kosovo, which the package lacks: six white stars arched over a golden land on blue, drawn
// here as a plain stand-in (the land is a rounded shape, not the real outline).
Rgba KosovoStandIn(float x, float y) {
    const Rgba blue{0.14f, 0.29f, 0.65f, 1}, gold{0.82f, 0.65f, 0.27f, 1}, white{1, 1, 1, 1};
    const float px = x * 4, py = y * 2.8f;
    for (int i = 0; i < 6; ++i) {
        const float t = (i - 2.5f) * 0.22f;  // along the arch
        const float cx = 2 + 1.45f * std::sin(t);
        const float cy = 1.85f - 1.45f * std::cos(t);
        if (InStar(px, py, cx, cy, 0.16f)) return white;
    }
    const float lx = (px - 2) / 0.95f, ly = (py - 1.85f) / 0.62f;
    if (lx * lx + ly * ly + 0.35f * std::sin(5 * lx) * ly < 1) return gold;
    return blue;
}

// Any other country missing from the package: a neutral grey with a dark border, so a gap in
// the package shows at once instead of passing for a real flag.
Rgba MissingStandIn(float x, float y) {
    const bool border = x < 0.05f || x > 0.95f || y < 0.07f || y > 0.93f;
    return border ? Rgba{0.25f, 0.25f, 0.25f, 1} : Rgba{0.7f, 0.7f, 0.7f, 1};
}

// The package draws each flag with a shadow inside a transparent margin: the flag itself (its
// opaque box) is cut out and fitted into the sprite's box.
bool LoadScaled(const std::string& path, const Box& box, int w, int h, Picture& out) {
    int sw = 0, sh = 0, channels = 0;
    unsigned char* source = stbi_load(path.c_str(), &sw, &sh, &channels, 4);
    if (!source) return false;
    int x0 = sw, y0 = sh, x1 = -1, y1 = -1;
    for (int y = 0; y < sh; ++y)
        for (int x = 0; x < sw; ++x)
            if (source[(size_t(y) * sw + x) * 4 + 3] >= 128) {
                x0 = std::min(x0, x), x1 = std::max(x1, x);
                y0 = std::min(y0, y), y1 = std::max(y1, y);
            }
    if (x1 < x0) x0 = 0, y0 = 0, x1 = sw - 1, y1 = sh - 1;
    std::vector<unsigned char> flag(size_t(box.w) * box.h * 4);
    const int ok =
        stbir_resize_uint8_srgb(&source[(size_t(y0) * sw + x0) * 4], x1 - x0 + 1, y1 - y0 + 1,
                                sw * 4, flag.data(), box.w, box.h, 0, 4, 3, 0);
    stbi_image_free(source);
    out = {w, h, std::vector<unsigned char>(size_t(w) * h * 4)};
    for (int y = 0; y < box.h; ++y)
        std::copy_n(&flag[size_t(y) * box.w * 4], box.w * 4,
                    &out.px[(size_t(y + box.y) * w + box.x) * 4]);
    return ok != 0;
}

bool Write(const std::filesystem::path& path, const Picture& p) {
    return stbi_write_png(path.c_str(), p.w, p.h, 4, p.px.data(), p.w * 4) != 0;
}

std::string Lower(std::string s) {
    for (char& c : s) c = char(std::tolower((unsigned char)c));
    return s;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 4 && argc != 6) {
        std::fprintf(stderr, "usage: %s COUNTRIES FLAG_DIR OUT_DIR [WIDTH HEIGHT]\n", argv[0]);
        return 2;
    }
    const std::vector<std::string> codes = ReadCodes(argv[1]);
    const std::filesystem::path flags = argv[2], out = argv[3];
    const int w = argc == 6 ? std::atoi(argv[4]) : 96, h = argc == 6 ? std::atoi(argv[5]) : 72;
    if (codes.size() != size_t(kDefaultFlag) || w <= 0 || h <= 0) {
        std::fprintf(stderr, "make_flag_sprites: %s holds %zu countries, not %d\n", argv[1],
                     codes.size(), kDefaultFlag);
        return 1;
    }
    std::filesystem::create_directories(out);
    auto name = [&](int index) {
        char file[16];
        std::snprintf(file, sizeof file, "%03d.png", index);
        return out / file;
    };
    const Box box = FlagBox(w, h);
    for (int i = 0; i < kDefaultFlag; ++i) {
        Picture p;
        const std::string& code = codes[size_t(i)];
        if (code == "XK") {  // not in the package: drawn here
            p = Paint(w, h, InBox(box, w, h, KosovoStandIn));
        } else if (!LoadScaled((flags / (Lower(code) + ".png")).string(), box, w, h, p)) {
            std::fprintf(stderr, "make_flag_sprites: no flag for %s in %s; drawing a stand-in\n",
                         code.c_str(), flags.c_str());
            p = Paint(w, h, InBox(box, w, h, MissingStandIn));
        }
        if (!Write(name(i), p)) return 1;
    }
    return Write(name(kDefaultFlag), Paint(w, h, InBox(box, w, h, DefaultFlag))) ? 0 : 1;
}
