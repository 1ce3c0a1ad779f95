/*
 * Checks web views, views built from layout data, and a few small controls. Loads report to a
 * recording delegate: HTML strings are driven by the simulated clock, while fetched pages come
 * from a local server and need the real main loop. Layout tests pass a nested dictionary to
 * LayoutLoader, which makes the views and asks an owner to take named outlets and supply named
 * actions. The control tests separate changes made by code, which stay silent, from those made by
 * simulated touches, which are reported.
 */
#include "KitTestSupport.h"

#include "Kit/Label.h"
#include "Kit/LayoutLoader.h"
#include "Kit/LayoutOwner.h"
#include "Kit/PageControl.h"
#include "Kit/SearchBar.h"
#include "Kit/SegmentedControl.h"
#include "Kit/Switch.h"
#include "Kit/ViewController.h"
#include "Kit/ViewQuery.h"
#include "Kit/WebView.h"
#include "Platform/RecordingUrlOpener.h"
#include "Support/LoopbackServer.h"
#include "Support/MainLoopWait.h"

#include <httplib.h>

#include <string>
#include <vector>

using namespace veltrane;
using namespace veltrane::kit;

namespace {

// Keeps the load callbacks as words in order of arrival, so that a test can compare a whole load
// with one list.
class WebRecorder : public WebViewDelegate {
public:
    void webViewDidStartLoad(WebView&) override { events.push_back("start"); }
    void webViewDidFinishLoad(WebView&) override { events.push_back("finish"); }
    void didFailLoadWithError(WebView&, const Error&) override { events.push_back("fail"); }
    std::vector<std::string> events;
};

class WebViewTest : public kit::testsupport::KitTest { };

TEST_F(WebViewTest, AnHtmlStringLoadsOnALaterTurnAndSizesTheContent)
{
    auto web = make<WebView>(Rect { 0, 0, 320, 400 });
    auto recorder = std::make_shared<WebRecorder>();
    web->setDelegate(recorder);
    _window->addSubview(web);
    web->loadHTMLString("<p>第一段</p><p>second paragraph</p><script>ignored()</script>");
    EXPECT_TRUE(web->isLoading());
    // The view is loading as soon as the call returns, but the delegate hears nothing until the
    // next turn, even though no network is involved.
    EXPECT_TRUE(recorder->events.empty());
    sim().advance(0);
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "start", "finish" }));
    EXPECT_FALSE(web->isLoading());
    ASSERT_TRUE(web->document());
    EXPECT_GT(web->scrollView()->contentSize().height, 0);
    // Script content is dropped and paragraphs are joined by a line break.
    EXPECT_EQ(FallbackHtmlLayoutEngine::plainText("<p>a</p><p>b</p><script>x</script>"), "a\nb");
}

TEST_F(WebViewTest, ANativeHeaderAboveThePageScrollsWithIt)
{
    auto web = make<WebView>(Rect { 0, 0, 320, 400 });
    _window->addSubview(web);
    auto scroll = web->scrollView();
    auto header = make<View>(Rect { 0, -120, 320, 120 });
    scroll->addSubview(header);
    scroll->setContentInset({ 120, 0, 0, 0 });
    // Setting the inset moves the offset to -120 by itself. The header sits at -120 in the
    // scrolled content, so it appears at -120 + 120 = 0 in the window.
    EXPECT_EQ(scroll->contentOffset().y, -120); // the page starts right under the header
    EXPECT_EQ(header->convertPointToWindow({ 0, 0 }).y, 0);
}

TEST_F(WebViewTest, ANonWebAddressGoesToThePlatformOpener)
{
    auto opener = std::make_shared<RecordingUrlOpener>();
    // The opener is shared by the whole process, so the old one is kept and put back at the end
    // for later tests. The checks in between are EXPECT, which carry on after a failure; an ASSERT
    // would return before the restore.
    auto previous = UrlOpener::shared();
    UrlOpener::setShared(opener);
    auto web = make<WebView>(Rect { 0, 0, 1, 1 });
    web->loadRequest("tel:10086");
    EXPECT_EQ(opener->opened(), (std::vector<std::string> { "tel:10086" }));
    EXPECT_FALSE(web->isLoading());
    UrlOpener::setShared(previous);
}

TEST_F(WebViewTest, AnAddressIsFetchedAndAFailureReported)
{
    veltrane::testsupport::LoopbackServer server;
    // The route is registered before the server starts, so it is there for the first request.
    server.server().Get(
        "/ad", [](const httplib::Request&, httplib::Response& res) { res.set_content("<p>广告</p>", "text/html"); });
    server.start();
    auto web = make<WebView>(Rect { 0, 0, 325, 50 });
    auto recorder = std::make_shared<WebRecorder>();
    web->setDelegate(recorder);
    web->loadRequest(server.baseUrl() + "/ad", 3);
    // The reply arrives through a real socket, so advancing the simulated clock would not bring
    // it. The wait relies on isLoading being true as soon as loadRequest returns; otherwise it
    // would end at once.
    ASSERT_TRUE(veltrane::testsupport::runMainLoopUntil([&] { return !web->isLoading(); }));
    EXPECT_EQ(recorder->events, (std::vector<std::string> { "start", "finish" }));
    EXPECT_EQ(web->html(), "<p>广告</p>");
    web->loadRequest(server.baseUrl() + "/missing", 3);
    ASSERT_TRUE(veltrane::testsupport::runMainLoopUntil([&] { return !web->isLoading(); }));
    // No route is registered for this path, so the server answers 404, and an HTTP error counts as
    // a failed load. Only the newest event is checked, since the log still holds the first load.
    EXPECT_EQ(recorder->events.back(), "fail");
    server.stop();
}

// Plays the controller that a layout is bound to. It knows one outlet and one action and passes
// over other names.
class Owner : public ViewController, public LayoutOwner {
public:
    void setOutlet(const std::string& name, const std::shared_ptr<View>& view) override
    {
        if (name == "lblName")
            lblName = std::dynamic_pointer_cast<Label>(view);
    }
    std::function<void(Control&)> actionNamed(const std::string& name) override
    {
        // The action is bound to the owner weakly, so the button does not keep the owner alive. An
        // unknown name gets an empty function.
        if (name == "bttnPhone")
            return weakAction(&Owner::bttnPhone);
        return {};
    }
    void bttnPhone() { ++phoneTaps; }
    std::shared_ptr<Label> lblName;
    int phoneTaps = 0;
};

// A root view with a label and a button, written so as to cover several notations: a colour as a
// hex string and as four components, a font as a dictionary and autoresizing as a list of names.
// The outlet and action values must match the names that Owner compares.
PlistValue layout()
{
    PlistDictionary label { { "class", "Label" }, { "frame", PlistArray { 20, 30, 200, 21 } }, { "text", "张三" },
        { "textColor", "#ff0000" }, { "font", PlistDictionary { { "name", "HelveticaNeue-Bold" }, { "size", 17 } } },
        { "outlet", "lblName" } };
    PlistDictionary button { { "class", "Button" }, { "frame", PlistArray { 20, 80, 100, 40 } }, { "title", "拨号" },
        { "action", "bttnPhone" } };
    PlistDictionary root { { "class", "View" }, { "frame", PlistArray { 0, 0, 320, 416 } },
        { "autoresizing", PlistArray { "flexibleWidth", "flexibleHeight" } },
        { "backgroundColor", PlistArray { 1, 1, 1, 1 } }, { "subviews", PlistArray { label, button } } };
    return PlistValue(root);
}

class LayoutTest : public kit::testsupport::KitTest { };

TEST_F(LayoutTest, ALayoutBuildsTheTreeAndBindsOutletsAndActions)
{
    auto owner = std::make_shared<Owner>();
    auto root = LayoutLoader::build(layout(), owner.get());
    ASSERT_TRUE(root);
    EXPECT_EQ(root->autoresizingMask(), unsigned(FlexibleSize));
    ASSERT_TRUE(owner->lblName);
    EXPECT_EQ(owner->lblName->text(), "张三");
    EXPECT_EQ(owner->lblName->textColor(), Color::redColor());
    EXPECT_TRUE(owner->lblName->font().isBold());
    // The tree has to be in the window before a simulated touch can find the button.
    _window->addSubview(root);
    sim().tap(*ViewQuery::findWithText(*root, "拨号"));
    EXPECT_EQ(owner->phoneTaps, 1);
    // The action holds the owner weakly.
    std::weak_ptr<Owner> weakOwner = owner;
    owner.reset();
    // The views are still in the window, so this shows that none of them holds the owner strongly.
    // The tap that follows then has to pass without effect.
    EXPECT_TRUE(weakOwner.expired());
    sim().tap(*ViewQuery::findWithText(*root, "拨号"));
}

TEST_F(LayoutTest, AMalformedOrMissingLayoutGivesNothing)
{
    EXPECT_EQ(LayoutLoader::build(PlistValue("not a dictionary"), nullptr), nullptr);
    PlistDictionary bad { { "subviews", PlistArray { PlistValue(3) } } };
    // One subview that is not a dictionary makes the whole build fail; it is not skipped to leave
    // a partial tree.
    EXPECT_EQ(LayoutLoader::build(PlistValue(bad), nullptr), nullptr);
    EXPECT_EQ(LayoutLoader::load("NoSuchLayout", nullptr), nullptr);
    EXPECT_EQ(LayoutLoader::load("../../etc/passwd", nullptr), nullptr);
    // A controller whose layout is missing still gets a plain view.
    auto controller = std::make_shared<ViewController>();
    controller->setLayoutName("NoSuchLayout");
    EXPECT_TRUE(controller->view());
}

class SmallControlTest : public kit::testsupport::KitTest { };

TEST_F(SmallControlTest, SwitchSegmentsAndDotsSendValueChangedOnlyForUserChanges)
{
    auto toggle = make<Switch>(Rect { 200, 10, 10, 10 });
    auto segments = make<SegmentedControl>(std::vector<std::string> { "公网", "专网" });
    segments->setFrame({ 0, 100, 320, 40 });
    auto dots = make<PageControl>(Rect { 0, 200, 320, 20 });
    dots->setNumberOfPages(3);
    for (auto v : std::vector<std::shared_ptr<View>> { toggle, segments, dots })
        _window->addSubview(v);
    std::vector<std::string> changes;
    toggle->addAction([&](Control&) { changes.push_back("switch"); }, ControlEventValueChanged);
    segments->addAction([&](Control&) { changes.push_back("segment"); }, ControlEventValueChanged);
    dots->addAction([&](Control&) { changes.push_back("dots"); }, ControlEventValueChanged);

    // The 10 by 10 size passed in is replaced by the switch's fixed size, while the position is
    // the caller's.
    EXPECT_EQ(toggle->frame().size, Switch::standardSize);
    toggle->setOn(true);
    segments->setSelectedSegmentIndex(0);
    dots->setCurrentPage(1);
    // Setters change the state without sending an event, so an action may set a control's value
    // without being called again.
    EXPECT_TRUE(changes.empty());

    sim().tap(*toggle);
    EXPECT_FALSE(toggle->isOn());
    // Two segments share 320 points, so x 240 is the middle of the second one.
    sim().tap({ 240, 120 });
    EXPECT_EQ(segments->selectedSegmentIndex(), 1);
    sim().tap({ 240, 120 }); // already selected: nothing
    // To the right of the centred dots, which moves the page from 1 to 2, the last of three.
    sim().tap({ 300, 210 });
    EXPECT_EQ(dots->currentPage(), 2);
    // Four touches give three entries, because touching the selected segment again reports
    // nothing.
    EXPECT_EQ(changes, (std::vector<std::string> { "switch", "segment", "dots" }));

    dots->setHidesForSinglePage(true);
    dots->setNumberOfPages(1);
    EXPECT_TRUE(dots->isHidden());
    EXPECT_EQ(PageControl::sizeForNumberOfPages(3).width, 48);
}

class SearchRecorder : public SearchBarDelegate {
public:
    void searchBarSearchButtonClicked(SearchBar& bar) override
    {
        searched.push_back(bar.text());
        // Giving up focus here is what ends the editing, so the later count of one comes from this
        // call. The text is read before that.
        bar.resignFirstResponder();
    }
    void searchBarTextDidEndEditing(SearchBar&) override { ++ended; }
    std::vector<std::string> searched;
    int ended = 0;
};

TEST_F(SmallControlTest, TheSearchBarReportsTheSearchKeyAndTheEndOfEditing)
{
    auto bar = make<SearchBar>(Rect { 0, 0, 220, 55 });
    auto recorder = std::make_shared<SearchRecorder>();
    bar->setDelegate(recorder);
    _window->addSubview(bar);
    // The field needs focus before typed text and the return key can reach it.
    sim().tap(*bar->textField());
    sim().type("王");
    sim().pressReturn();
    EXPECT_EQ(recorder->searched, (std::vector<std::string> { "王" }));
    EXPECT_EQ(recorder->ended, 1);
    EXPECT_FALSE(bar->textField()->isFirstResponder());
}

} // namespace
