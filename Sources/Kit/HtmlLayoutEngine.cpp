/*
 * Holds the HTML engine shared by the whole process behind a lock, and supplies the fallback used
 * until another is installed. The fallback strips a page to text once, when the document is
 * created, and each layout then measures that text at the width asked for. Installing null brings
 * the fallback back, so shared() never returns null.
 */
#include "Kit/HtmlLayoutEngine.h"

#include "Kit/TextMeasurer.h"

#include <cctype>
#include <mutex>

namespace veltrane::kit {

namespace {

    std::mutex& engineLock()
    {
        static std::mutex lock;
        return lock;
    }

    // Callers must hold engineLock() for as long as they use the returned reference.
    std::shared_ptr<HtmlLayoutEngine>& installedEngine()
    {
        static std::shared_ptr<HtmlLayoutEngine> engine = std::make_shared<FallbackHtmlLayoutEngine>();
        return engine;
    }

    class PlainTextDocument final : public HtmlDocument {
    public:
        explicit PlainTextDocument(std::string text)
            : _text(std::move(text))
        {
        }
        Size layout(double width) override
        {
            Size text = TextMeasurer::sizeOfText(_text, Font::systemFont(16), width);
            // The width is returned as asked, however short the text; 16 points are added to the
            // height, so text 40 high gives 56.
            return { width, text.height + 16 };
        }

    private:
        std::string _text;
    };

    // Expects a lower-case name without attributes, as plainText cuts it. The entry br/ serves the
    // form written without a space before the slash.
    bool startsBlock(const std::string& tag)
    {
        static const char* blocks[] = { "p", "/p", "br", "br/", "div", "/div", "li", "h1", "h2", "h3", "tr", "/tr" };
        for (const char* block : blocks)
            if (tag == block)
                return true;
        return false;
    }

} // namespace

std::shared_ptr<HtmlLayoutEngine> HtmlLayoutEngine::shared()
{
    std::lock_guard guard(engineLock());
    // The caller gets its own shared handle, so its engine stays alive even if another is
    // installed meanwhile.
    return installedEngine();
}

void HtmlLayoutEngine::setShared(std::shared_ptr<HtmlLayoutEngine> engine)
{
    std::lock_guard guard(engineLock());
    installedEngine() = engine ? std::move(engine) : std::make_shared<FallbackHtmlLayoutEngine>();
}

std::string FallbackHtmlLayoutEngine::plainText(const std::string& html)
{
    std::string text;
    bool skipping = false; // inside <script> or <style>
    for (std::size_t i = 0; i < html.size();) {
        if (html[i] != '<') {
            if (!skipping)
                text += html[i];
            ++i;
            continue;
        }
        std::size_t close = html.find('>', i);
        // A tag that is never closed ends the text: the rest of the page is dropped.
        if (close == std::string::npos)
            break;
        std::string tag;
        // The name stops at the first space, which drops the attributes. The casts matter because
        // isspace and tolower are undefined for negative char values, as in UTF-8 text.
        for (std::size_t k = i + 1; k < close && !std::isspace(static_cast<unsigned char>(html[k])); ++k)
            tag += static_cast<char>(std::tolower(static_cast<unsigned char>(html[k])));
        if (tag == "script" || tag == "style")
            skipping = true;
        else if (tag == "/script" || tag == "/style")
            skipping = false;
        else if (!skipping && startsBlock(tag) && !text.empty() && text.back() != '\n')
            text += '\n';
        i = close + 1;
    }
    // Breaks left by the last closing tags would otherwise add height to the page.
    while (!text.empty() && text.back() == '\n')
        text.pop_back();
    return text;
}

std::shared_ptr<HtmlDocument> FallbackHtmlLayoutEngine::createDocument(
    const std::string& html, const std::string&, const std::string&)
{
    return std::make_shared<PlainTextDocument>(plainText(html));
}

} // namespace veltrane::kit
