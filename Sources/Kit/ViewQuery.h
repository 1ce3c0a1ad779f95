#pragma once

#include "Kit/View.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace veltrane::kit {

// Finding views in a tree, for tests and scripted runs. Searches go depth first in subview order.
namespace ViewQuery {

    void visit(View& root, const std::function<void(View&)>& visitor);

    template <class T> std::vector<std::shared_ptr<T>> findAll(View& root)
    {
        std::vector<std::shared_ptr<T>> found;
        visit(root, [&](View& v) {
            if (auto* typed = dynamic_cast<T*>(&v))
                found.push_back(std::static_pointer_cast<T>(typed->shared_from_this()));
        });
        return found;
    }

    template <class T> std::shared_ptr<T> findFirst(View& root)
    {
        auto all = findAll<T>(root);
        return all.empty() ? nullptr : all.front();
    }

    std::shared_ptr<View> findWithTag(View& root, int tag);
    // A label, button title, text field or search bar text equal to `text`.
    std::shared_ptr<View> findWithText(View& root, const std::string& text);
    // Every text shown in the tree (labels, button titles, field texts), in tree order.
    std::vector<std::string> textsIn(View& root);
    // Not hidden, not transparent, and every ancestor likewise, up to a window.
    bool isShown(const View& view);
    // The view's centre in window coordinates.
    Point centerInWindow(const View& view);
    // One line per view, indented by depth: class, frame, and text when it has one.
    std::string describe(View& root);

} // namespace ViewQuery

} // namespace veltrane::kit
