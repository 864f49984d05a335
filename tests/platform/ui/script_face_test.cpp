/*
 * Checks which font face a text is drawn in. The face asked for is kept when it holds the scripts
 * in the text; otherwise one that does is chosen for the whole text. The first test asks
 * FaceForText directly, and the second checks that labels and text fields pass its choice on in
 * their draw commands.
 */
#include <gtest/gtest.h>

#include "canvas_test_support.h"
#include "platform/ui/input_field.h"
#include "platform/ui/label.h"
#include "platform/ui/script_face.h"

namespace platform {

// Nicknames come in any script whatever the interface language.
TEST(ScriptFace, ATextIsDrawnInAFaceThatHoldsItsScript) {
    struct Case {
        const char* text;
        FontFace wanted;
        FontFace drawn;
    };
    // The choice depends on the whole text: kana alone moves from Latin to Japanese, but kana
    // together with Hangul moves to Korean. A wanted face that already copes is left alone, even
    // for an empty text.
    const Case cases[] = {
        {"Zoe", FontFace::Latin, FontFace::Latin},
        {"Şükrü Çağ", FontFace::Latin, FontFace::Latin},
        {"민준", FontFace::Latin, FontFace::Korean},
        {"Zoe 민준", FontFace::Latin, FontFace::Korean},
        {"さくら", FontFace::Latin, FontFace::Japanese},
        {"王", FontFace::Latin, FontFace::Japanese},
        {"ＡＢＣ", FontFace::Latin, FontFace::Japanese},     // full-width letters
        {"さくら 민준", FontFace::Latin, FontFace::Korean},  // one face holds both
        {"أحمد", FontFace::Latin, FontFace::Arabic},
        {"민준", FontFace::Japanese, FontFace::Japanese},  // the CJK faces hold Hangul
        {"さくら", FontFace::Korean, FontFace::Korean},
        {"Zoe", FontFace::Korean, FontFace::Korean},
        {"", FontFace::Japanese, FontFace::Japanese},
        {"Zoe\xff\xfe", FontFace::Latin, FontFace::Latin},  // broken bytes are no script
    };
    for (const Case& c : cases) EXPECT_EQ(FaceForText(c.text, c.wanted), c.drawn) << c.text;
}

TEST_F(CanvasTest, LabelsAndTextFieldsHandTheRendererTheFaceOfTheirText) {
    auto& label = canvas.Root().AddChild<Label>("name");
    label.text = "민준";
    auto& field = canvas.Root().AddChild<InputField>("field");
    field.text = "さくら";
    std::vector<UiTextDraw> texts = Texts(Draw());
    // The draws come in the order the widgets were added, label first, and both are indexed below.
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].face, FontFace::Korean);
    EXPECT_EQ(texts[1].face, FontFace::Japanese);
    // Going back to Latin letters must bring back the Latin face, so the choice follows the
    // current text at each draw.
    label.text = "Zoe";
    field.text = "Zoe";
    texts = Texts(Draw());
    ASSERT_EQ(texts.size(), 2u);
    EXPECT_EQ(texts[0].face, FontFace::Latin);
    EXPECT_EQ(texts[1].face, FontFace::Latin);
}

}  // namespace platform
