/*
 * Walks view trees to find views, collect their texts, test whether they can be seen and print
 * them. The searches by text run on visit, which calls the visitor on a view before its subviews,
 * so results follow tree order. The visibility test goes the other way, from a view up through its
 * superviews.
 */
#include "Kit/ViewQuery.h"

#include "Kit/Button.h"
#include "Kit/Label.h"
#include "Kit/TextField.h"
#include "Kit/Window.h"

#include <sstream>

namespace veltrane::kit::ViewQuery {

namespace {

    // The text a view shows itself, if it is a kind that shows one.
    const std::string* ownText(View& v)
    {
        if (auto* field = dynamic_cast<TextField*>(&v))
            return &field->text();
        if (auto* label = dynamic_cast<Label*>(&v))
            return &label->text();
        return nullptr;
    }

    void describeInto(View& v, int depth, std::ostringstream& out)
    {
        Rect f = v.frame();
        // Two spaces per level, so a view at depth 2 is indented by four.
        out << std::string(depth * 2, ' ') << v.className() << " (" << f.x() << ", " << f.y() << ", " << f.width()
            << ", " << f.height() << ")";
        if (v.isHidden())
            out << " hidden";
        if (v.tag() != 0)
            out << " tag=" << v.tag();
        if (const std::string* text = ownText(v); text && !text->empty())
            out << " \"" << *text << "\"";
        out << "\n";
        auto children = v.subviews();
        for (auto& child : children)
            describeInto(*child, depth + 1, out);
    }

} // namespace

void visit(View& root, const std::function<void(View&)>& visitor)
{
    visitor(root);
    // Copied after the visitor has run, so subviews it adds to root are visited too, while later
    // changes to the list do not disturb the loop.
    auto children = root.subviews();
    for (auto& child : children)
        visit(*child, visitor);
}

std::shared_ptr<View> findWithTag(View& root, int tag)
{
    return root.viewWithTag(tag);
}

std::shared_ptr<View> findWithText(View& root, const std::string& text)
{
    std::shared_ptr<View> found;
    visit(root, [&](View& v) {
        // visit has no early exit, so once a match exists the remaining views are passed over
        // here.
        if (found)
            return;
        if (auto* button = dynamic_cast<Button*>(&v); button && button->currentTitle() == text) {
            found = v.shared_from_this();
            return;
        }
        // A button's own title label counts as the button.
        if (dynamic_cast<Button*>(v.superview()))
            return;
        if (const std::string* own = ownText(v); own && *own == text)
            found = v.shared_from_this();
    });
    return found;
}

std::vector<std::string> textsIn(View& root)
{
    std::vector<std::string> texts;
    visit(root, [&](View& v) {
        if (const std::string* own = ownText(v); own && !own->empty())
            texts.push_back(*own);
    });
    return texts;
}

bool isShown(const View& view)
{
    const View* v = &view;
    for (; v; v = v->superview()) {
        if (v->isHidden() || v->alpha() <= 0)
            return false;
        // The topmost view must be its own window; a detached tree gives false even when nothing
        // in it is hidden.
        if (!v->superview())
            return static_cast<const View*>(v->window()) == v;
    }
    return false;
}

Point centerInWindow(const View& view)
{
    Rect b = view.bounds();
    // Bounds of (0, 0, 100, 40) give (50, 20) in the view's own coordinates, which is then
    // converted.
    return view.convertPointToWindow({ b.x() + b.width() / 2, b.y() + b.height() / 2 });
}

std::string describe(View& root)
{
    std::ostringstream out;
    describeInto(root, 0, out);
    return out.str();
}

} // namespace veltrane::kit::ViewQuery
