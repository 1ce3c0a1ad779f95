/*
 * Drives buttons, text fields, labels and switches through simulated touches and keys, and checks
 * the actions, text, focus and sizes that result. Controls that need touches or focus are first
 * added to the fixture's window; the label and font tests need no window and call the measuring
 * code directly. Expected text sizes rest on the fallback measurer's fixed character widths, so
 * they hold only while no other measurer is installed. The measurer is shared by the whole
 * process, which is why the test that replaces it puts the fallback back.
 */
#include "KitTestSupport.h"

#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/Switch.h"
#include "Kit/TextField.h"

#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

class ControlTest : public testsupport::KitTest { };

struct Target {
    int taps = 0;
    void onTap() { ++taps; }
};

// The button covers x 10 to 110 and y 10 to 50. The tap at (50, 30) and the move to (50, 45) are
// inside it, the lift at (200, 300) is outside. "down" is logged twice because the first tap
// begins with a touch down as well.
TEST_F(ControlTest, TargetActionFiresPerEventAndSkipsAGoneTarget)
{
    auto button = make<Button>(ButtonType::Custom, Rect { 10, 10, 100, 40 });
    _window->addSubview(button);
    auto target = std::make_shared<Target>();
    button->addTarget(target, &Target::onTap, ControlEventTouchUpInside);
    std::vector<std::string> events;
    button->addAction([&](Control&) { events.push_back("down"); }, ControlEventTouchDown);
    button->addAction([&](Control&) { events.push_back("upOutside"); }, ControlEventTouchUpOutside);
    sim().tap({ 50, 30 });
    EXPECT_EQ(target->taps, 1);
    // Lifting outside sends "up outside", not the tap.
    sim().touchDown({ 50, 30 });
    sim().touchMove({ 50, 45 });
    sim().touchUp({ 200, 300 });
    EXPECT_EQ(target->taps, 1);
    EXPECT_EQ(events, (std::vector<std::string> { "down", "down", "upOutside" }));
    target.reset();
    sim().tap({ 50, 30 }); // nothing to call, nothing breaks
}

// The title is set for the normal state only and the green colour for the highlighted state only.
// Highlighted therefore borrows the title but has its own colour, while selected, with nothing
// set, borrows both.
TEST_F(ControlTest, ButtonStatesFallBackToTheNormalValues)
{
    auto button = make<Button>(ButtonType::Custom);
    button->setTitle("开始测试");
    button->setTitleColor(Color::whiteColor());
    button->setTitleColor(Color::greenColor(), ControlStateHighlighted);
    EXPECT_EQ(button->currentTitle(), "开始测试");
    button->setHighlighted(true);
    EXPECT_EQ(button->currentTitle(), "开始测试");
    EXPECT_EQ(button->currentTitleColor(), Color::greenColor());
    button->setHighlighted(false);
    button->setSelected(true);
    EXPECT_EQ(button->currentTitleColor(), Color::whiteColor());
    EXPECT_EQ(button->titleLabel()->text(), "开始测试");
}

// The tap lands well inside the button, so being disabled is the one reason left for it not to
// count.
TEST_F(ControlTest, ADisabledButtonTakesNoTaps)
{
    auto button = make<Button>(ButtonType::Custom, Rect { 0, 0, 100, 40 });
    _window->addSubview(button);
    int taps = 0;
    button->addAction([&](Control&) { ++taps; }, ControlEventTouchUpInside);
    button->setEnabled(false);
    sim().tap({ 50, 20 });
    EXPECT_EQ(taps, 0);
}

class FieldDelegate : public TextFieldDelegate {
public:
    bool textFieldShouldReturn(TextField&) override
    {
        // Answering true lets the return go through, so the field ends editing and sends its
        // did-end-on-exit event.
        ++returns;
        return true;
    }
    void textFieldDidEndEditing(TextField& f) override { ended.push_back(f.text()); }
    int returns = 0;
    std::vector<std::string> ended;
};

TEST_F(ControlTest, TextFieldsTakeFocusByTapTypeAndMoveFocusOnReturn)
{
    auto first = make<TextField>(Rect { 10, 10, 200, 30 });
    auto second = make<TextField>(Rect { 10, 50, 200, 30 });
    second->setKeyboardType(KeyboardType::NumberPad);
    _window->addSubview(first);
    _window->addSubview(second);
    auto delegate = std::make_shared<FieldDelegate>();
    first->setDelegate(delegate);
    // Return on the first moves to the second, as the forms do.
    std::weak_ptr<TextField> next = second;
    first->addAction(
        [next](Control&) {
            if (auto n = next.lock())
                n->becomeFirstResponder();
        },
        ControlEventEditingDidEndOnExit);
    sim().tap({ 50, 25 });
    ASSERT_TRUE(first->isFirstResponder());
    sim().type("ravelo");
    sim().backspace();
    EXPECT_EQ(first->text(), "ravel");
    sim().pressReturn();
    EXPECT_EQ(delegate->returns, 1);
    EXPECT_EQ(delegate->ended, (std::vector<std::string> { "ravel" }));
    ASSERT_TRUE(second->isFirstResponder());
    // The number pad types digits only.
    sim().type("80a");
    sim().type("80");
    // Input containing a letter is refused whole: if only the "a" were dropped, the two calls
    // would leave "8080".
    EXPECT_EQ(second->text(), "80");
    second->setSecureTextEntry(true);
    // One dot stands for each character, here two; only the displayed text is masked.
    EXPECT_EQ(second->displayText(), "\u25CF\u25CF");
    // Removing a focused field clears the focus.
    second->removeFromSuperview();
    EXPECT_EQ(_window->firstResponder(), nullptr);
}

// Worked widths: "abcd" is 4 × 5.5 = 22. "aaaa bbbb" would be 49.5, over the 30 allowed, so it
// takes two lines of 12. At 25 points a line holds two CJK characters of 10 each, so five need
// three lines: 20 wide, 36 high. A limit of two lines cuts the height to 24, and empty text has no
// height at all.
TEST(LabelTest, FallbackMeasurementWrapsWordsAndCountsLines)
{
    Font font = Font::systemFont(10); // Latin 5.5 points a character, lines 12 high
    EXPECT_EQ(TextMeasurer::sizeOfText("abcd", font), (Size { 22, 12 }));
    // "aaaa bbbb" in 30 points: "aaaa " fits, "bbbb" wraps.
    EXPECT_EQ(TextMeasurer::sizeOfText("aaaa bbbb", font, 30).height, 24);
    // CJK characters are one em and break anywhere.
    EXPECT_EQ(TextMeasurer::sizeOfText("一二三四五", font, 25), (Size { 20, 36 }));
    EXPECT_EQ(TextMeasurer::sizeOfText("一二三四五", font, 25, LineBreakMode::WordWrap, 2).height, 24);
    EXPECT_EQ(TextMeasurer::sizeOfText("", font), (Size { 0, 0 }));
}

// 14 characters × 5.5 = 77 on one line. Zero lines means no limit: at 40 points two words (49.5)
// do not fit together, so three lines of 12 give 36.
TEST(LabelTest, SizeToFitAndShrinkToFit)
{
    auto label = make<Label>(Rect { 0, 0, 100, 0 });
    label->setFont(Font::systemFont(10));
    label->setText("aaaa bbbb cccc");
    label->sizeToFit();
    EXPECT_EQ(label->frame().size, (Size { 77, 12 })); // one line by default
    label->setFrame({ 0, 0, 40, 0 });
    label->setNumberOfLines(0);
    label->sizeToFit();
    EXPECT_EQ(label->frame().height(), 36);
    auto byline = make<Label>(Rect { 0, 0, 40, 30 });
    byline->setFont(Font::systemFont(17));
    byline->setText("aaaaaaaa");
    byline->setAdjustsFontSizeToFitWidth(true);
    EXPECT_LT(byline->displayFont().pointSize(), 17);
    EXPECT_LE(TextMeasurer::sizeOfText("aaaaaaaa", byline->displayFont()).width, 40 + 1e-9);
    // The minimum size wins over the fit: the label stays at 14 points even though the text needed
    // a smaller font to fit in 40.
    byline->setMinimumFontSize(14);
    EXPECT_EQ(byline->displayFont().pointSize(), 14);
}

TEST(LabelTest, AnInstalledMeasurerIsUsedAndResetRestoresTheFallback)
{
    struct Fixed : TextMeasurer {
        Size measure(const TextMeasureRequest&) const override { return { 1, 2 }; }
    };
    TextMeasurer::setShared(std::make_shared<Fixed>());
    EXPECT_EQ(TextMeasurer::sizeOfText("x", Font::systemFont(12)), (Size { 1, 2 }));
    // Null brings the fallback back; without this line later tests in the same process would
    // measure every text as 1 × 2.
    TextMeasurer::setShared(nullptr);
    EXPECT_NE(TextMeasurer::sizeOfText("x", Font::systemFont(12)), (Size { 1, 2 }));
}

TEST(FontTest, NamedFamiliesKeepTheirBoldness)
{
    EXPECT_TRUE(Font::named("HelveticaNeue-Bold", 17).isBold());
    EXPECT_FALSE(Font::named("HelveticaNeue", 17).isBold());
    EXPECT_TRUE(Font::boldSystemFont(13).isBold());
    EXPECT_EQ(Font::systemFont(12).pointSize(), 12);
}

// The new value counts at once, and only the drawing fades. The fade is over when exactly
// toggleDuration has passed, so its end does not belong to it.
TEST_F(ControlTest, AnAnimatedSwitchFadesToItsNewPositionOnScreenOnly)
{
    auto toggle = make<Switch>(Rect { 10, 10, 79, 27 });
    toggle->setOn(true, true); // not on screen: nothing to animate
    EXPECT_TRUE(toggle->isOn());
    EXPECT_FALSE(toggle->transitionRecord());
    _window->addSubview(toggle);
    toggle->setOn(false, true);
    EXPECT_FALSE(toggle->isOn()); // the value at once
    ASSERT_TRUE(toggle->transitionAt(RunLoop::main().now()));
    EXPECT_EQ(toggle->transitionAt(RunLoop::main().now())->kind, Transition::Fade);
    sim().advance(Switch::toggleDuration);
    EXPECT_FALSE(toggle->transitionAt(RunLoop::main().now()));
}

} // namespace
