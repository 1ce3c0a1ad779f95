/*
 * Reads an XML property list into a PlistValue tree without building an XML document first. read()
 * feeds the text to libxml2's push parser, whose callbacks find the Builder through the parser
 * context and pass it element starts, element ends and text. The Builder keeps a stack of open
 * containers and one current leaf; a container is placed in the tree when its tag opens, a leaf
 * when its tag closes. The first failure is kept, stops the parser and becomes the reason read()
 * reports, so a half-built tree is not returned.
 */
#include "Platform/PlistXmlReader.h"

#include "Platform/Log.h"
#include "Platform/PlistDateText.h"
#include "Platform/PlistEntryPlacer.h"

#include <libxml/parser.h>
#include <libxml/tree.h>

#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <vector>

namespace veltrane {

namespace {

    bool isXmlSpace(char character)
    {
        return character == ' ' || character == '\t' || character == '\n' || character == '\r';
    }

    // The result is a view into the caller's characters, so it holds only while they do; a text of
    // nothing but spaces gives an empty view.
    std::string_view trimmed(std::string_view text)
    {
        while (!text.empty() && isXmlSpace(text.front()))
            text.remove_prefix(1);
        while (!text.empty() && isXmlSpace(text.back()))
            text.remove_suffix(1);
        return text;
    }

    // The order matters: leafName() uses these values as indexes into its table of names. None
    // means that no leaf element is open.
    enum class Leaf { None, Key, String, Integer, Real, Date, Data, True, False };

    Leaf leafNamed(std::string_view name)
    {
        static constexpr std::pair<std::string_view, Leaf> leaves[] = {
            { "key", Leaf::Key },
            { "string", Leaf::String },
            { "integer", Leaf::Integer },
            { "real", Leaf::Real },
            { "date", Leaf::Date },
            { "data", Leaf::Data },
            { "true", Leaf::True },
            { "false", Leaf::False },
        };
        for (const auto& [leafName, leaf] : leaves)
            if (name == leafName)
                return leaf;
        return Leaf::None;
    }

    // A decimal or 0x-hexadecimal integer with an optional sign. One past 64 bits reads as a real.
    std::optional<PlistValue> integerOf(std::string_view text)
    {
        // The sign is taken off by hand because from_chars reads no minus for an unsigned type and
        // no plus at all. A second sign, as in "--5", then stops it early and the text is refused.
        bool negative = !text.empty() && text.front() == '-';
        if (!text.empty() && (text.front() == '-' || text.front() == '+'))
            text.remove_prefix(1);
        int base = 10;
        // Digits must follow the prefix: a bare "0x" stays in base 10, where reading stops at the
        // "x" and the text is refused.
        if (text.size() > 2 && text[0] == '0' && (text[1] == 'x' || text[1] == 'X')) {
            base = 16;
            text.remove_prefix(2);
        }
        if (text.empty())
            return std::nullopt;
        std::uint64_t magnitude = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), magnitude, base);
        // Checked before the error code: on overflow from_chars still moves past the whole run of
        // digits, so a stop short of the end means a stray character. After this, the one error
        // left is a number out of range.
        if (end != text.data() + text.size())
            return std::nullopt;
        // A negative number may reach 2^63 in magnitude, one more than a positive signed one:
        // -9223372036854775808 stays an integer, -9223372036854775809 goes on to become a real.
        if (error == std::errc() && !(negative && magnitude > (std::uint64_t { 1 } << 63))) {
            // Negated while unsigned, where wrapping is defined: 5 becomes 2^64 - 5, which
            // converts to -5. Negating a signed 2^63 would overflow.
            if (negative)
                return PlistValue(static_cast<long long>(0 - magnitude));
            // Keeps the rule that an integer is marked unsigned just when it exceeds INT64_MAX:
            // 9223372036854775807 is signed, 9223372036854775808 unsigned.
            if (magnitude > static_cast<std::uint64_t>(std::numeric_limits<std::int64_t>::max()))
                return PlistValue(static_cast<unsigned long long>(magnitude));
            return PlistValue(static_cast<long long>(magnitude));
        }
        double wide = 0;
        // from_chars leaves magnitude untouched on overflow, so the digits are added up again as a
        // double, with rounding. Or-ing 0x20 folds a letter to lower case: "F" becomes "f", which
        // gives 5 + 10 = 15.
        for (char digit : text)
            wide = wide * base + (digit <= '9' ? digit - '0' : (digit | 0x20) - 'a' + 10);
        Log::warning("property list: the integer " + std::string(negative ? "-" : "") + std::string(text)
            + " is wider than 64 bits; read as a real");
        return PlistValue(negative ? -wide : wide);
    }

    std::optional<PlistValue> realOf(std::string_view text)
    {
        // from_chars accepts a leading minus but no plus. It skips no spaces either, so the caller
        // trims the text first.
        if (!text.empty() && text.front() == '+')
            text.remove_prefix(1);
        if (text.empty())
            return std::nullopt;
        double value = 0;
        auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
        if (end != text.data() + text.size())
            return std::nullopt;
        // Out of range ("1e400") is a well-formed real: it reads as infinity or zero, as strtod has it.
        if (error == std::errc::result_out_of_range)
            value = std::strtod(std::string(text).c_str(), nullptr);
        else if (error != std::errc())
            return std::nullopt;
        return PlistValue(value);
    }

    int base64Digit(char character)
    {
        if (character >= 'A' && character <= 'Z')
            return character - 'A';
        if (character >= 'a' && character <= 'z')
            return character - 'a' + 26;
        if (character >= '0' && character <= '9')
            return character - '0' + 52;
        if (character == '+')
            return 62;
        if (character == '/')
            return 63;
        return -1;
    }

    // Base64 with any layout of spaces and line breaks; padding optional.
    std::optional<PlistValue> dataOf(std::string_view text)
    {
        PlistData bytes;
        bytes.reserve(text.size() / 4 * 3);
        std::uint32_t bits = 0;
        int held = 0;
        bool padding = false;
        for (char character : text) {
            if (isXmlSpace(character))
                continue;
            if (character == '=') {
                padding = true;
                continue;
            }
            int digit = base64Digit(character);
            // Once a "=" has been seen just spaces and more "=" may follow, so two padded texts
            // joined together are refused.
            if (digit < 0 || padding)
                return std::nullopt;
            bits = (bits << 6) | static_cast<std::uint32_t>(digit);
            held += 6;
            if (held >= 8) {
                held -= 8;
                // Bits of earlier bytes are still in the upper part of the shifted value; the cast
                // to eight bits cuts them off.
                bytes.push_back(static_cast<std::uint8_t>(bits >> held));
            }
        }
        return PlistValue(std::move(bytes));
    }

    // One open container: the value being filled and, in a dictionary, the key waiting for its value.
    struct Frame {
        // Points into the tree under Builder::root. It stays valid while the frame is open because
        // new values go into the innermost container, so the parent's storage does not grow or
        // move meanwhile.
        PlistValue* container = nullptr;
        std::optional<std::string> pendingKey;
        std::optional<PlistEntryPlacer> placer; // a dictionary's
    };

    class Builder {
    public:
        Builder(std::size_t maximumDepth)
            : _maximumDepth(maximumDepth)
        {
        }

        // Null until read() has made the parser; fail() uses it to stop the parse.
        xmlParserCtxtPtr context = nullptr;
        std::optional<PlistValue> root;
        std::string failure;

        void start(std::string_view name)
        {
            // Callbacks may still arrive after a failure, and the stack need not match the tags
            // any more, so start() and end() do nothing from then on.
            if (!failure.empty())
                return;
            if (_leaf != Leaf::None)
                return fail("an element inside <" + std::string(leafName()) + ">");
            if (name == "plist") {
                // The <plist> wrapper is optional: a bare <dict> at the top is read too. When
                // present, it must come once and before the first value.
                if (_sawPlist || root || !_frames.empty())
                    return fail("a misplaced <plist>");
                _sawPlist = true;
                return;
            }
            if (name == "dict" || name == "array") {
                // Tested before place(), so a refused container leaves no empty slot. With a limit
                // of 512, the 512th nested container opens and the 513th fails; leaves do not
                // count.
                if (_frames.size() >= _maximumDepth)
                    return fail("nested too deeply");
                PlistValue* slot = place();
                if (!slot)
                    return;
                *slot = name == "dict" ? PlistValue(PlistDictionary()) : PlistValue(PlistArray());
                auto& frame = _frames.emplace_back(Frame { slot, std::nullopt, std::nullopt });
                // The placer is made from the dictionary already in the tree, after the assignment
                // above has put it there.
                if (slot->isDictionary())
                    frame.placer.emplace(slot->dictionary());
                return;
            }
            _leaf = leafNamed(name);
            if (_leaf == Leaf::None)
                return fail("an unknown element <" + std::string(name) + ">");
            _text.clear();
        }

        void end(std::string_view name)
        {
            if (!failure.empty())
                return;
            if (name == "plist")
                return;
            if (name == "dict" || name == "array") {
                // A matching start has pushed a frame, since the parser pairs the tags and a
                // failed start returns early above; back() is therefore valid here.
                if (_frames.back().pendingKey)
                    return fail("a key without a value");
                // Shrinking can move the entries to new storage. By now the frames of the children
                // are gone, so no open frame points at them.
                shrinkToFit(*_frames.back().container);
                _frames.pop_back();
                return;
            }
            Leaf leaf = _leaf;
            // Reset before the value is judged, so that the next element is not taken for one
            // nested inside this leaf.
            _leaf = Leaf::None;
            if (leaf == Leaf::Key)
                return takeKey();
            auto value = leafValue(leaf);
            if (!value)
                return fail("a malformed <" + std::string(name) + "> value");
            // A null slot means place() has already recorded the failure, and the value is
            // dropped.
            if (PlistValue* slot = place())
                *slot = std::move(*value);
        }

        // A container grown entry by entry holds up to twice the room it needs; in a large answer
        // of small dictionaries that was a third of the tree.
        static void shrinkToFit(PlistValue& container)
        {
            if (container.isDictionary())
                container.dictionary().shrinkToFit();
            else
                container.array().shrink_to_fit();
        }

        // The parser may deliver one run of text in several calls, so pieces are appended until
        // the leaf closes. Text between elements, such as indentation, is ignored.
        void characters(const char* text, int length)
        {
            if (_leaf != Leaf::None)
                _text.append(text, static_cast<std::size_t>(length));
        }

        void fail(std::string reason)
        {
            // The first reason wins; later ones would mostly be consequences of it.
            if (failure.empty())
                failure = std::move(reason);
            if (context)
                xmlStopParser(context);
        }

    private:
        std::string_view leafName() const
        {
            static constexpr std::string_view names[]
                = { "", "key", "string", "integer", "real", "date", "data", "true", "false" };
            return names[static_cast<int>(_leaf)];
        }

        // Strings keep their spaces exactly, numbers and dates are trimmed, and data skips spaces
        // by itself. An empty result makes end() report a malformed value. Keys do not get here,
        // as end() hands them to takeKey().
        std::optional<PlistValue> leafValue(Leaf leaf)
        {
            switch (leaf) {
            case Leaf::String:
                return PlistValue(std::move(_text));
            case Leaf::Integer:
                return integerOf(trimmed(_text));
            case Leaf::Real:
                return realOf(trimmed(_text));
            case Leaf::Date: {
                auto seconds = PlistDateText::parse(trimmed(_text));
                return seconds ? std::optional(PlistValue(PlistDate { *seconds })) : std::nullopt;
            }
            case Leaf::Data:
                return dataOf(_text);
            case Leaf::True:
            case Leaf::False:
                if (!trimmed(_text).empty())
                    return std::nullopt;
                return PlistValue(leaf == Leaf::True);
            default:
                return std::nullopt;
            }
        }

        void takeKey()
        {
            // Two keys in a row are refused here, since the first still waits for its value.
            if (_frames.empty() || !_frames.back().container->isDictionary() || _frames.back().pendingKey)
                return fail("a key outside a dictionary's entries");
            _frames.back().pendingKey = std::move(_text);
        }

        // Where the value just begun goes: the root, the end of an array, or under the pending key
        // (in place of an earlier value of the same key).
        PlistValue* place()
        {
            if (_frames.empty()) {
                if (root)
                    return fail("a second value at the top"), nullptr;
                root.emplace();
                return &*root;
            }
            auto& frame = _frames.back();
            if (frame.container->isArray())
                return &frame.container->array().emplace_back();
            if (!frame.pendingKey)
                return fail("a dictionary value without a key"), nullptr;
            // The key is taken out and cleared before the slot is handed over, so the next value
            // needs a key of its own and end() can tell a leftover key from a used one.
            auto key = std::move(*frame.pendingKey);
            frame.pendingKey.reset();
            return &frame.placer->slot(std::move(key));
        }

        std::size_t _maximumDepth;
        std::vector<Frame> _frames;
        Leaf _leaf = Leaf::None;
        std::string _text;
        bool _sawPlist = false;
    };

    Builder& builderOf(void* context)
    {
        // The context is the libxml2 parser itself, because read() passes no user data when making
        // it; _private holds the Builder.
        return *static_cast<Builder*>(static_cast<xmlParserCtxtPtr>(context)->_private);
    }

    std::string_view nameOf(const xmlChar* name)
    {
        return reinterpret_cast<const char*>(name);
    }

    // The local name comes without its prefix, and namespaces and attributes are ignored, so
    // <plist version="1.0"> reads like <plist>.
    void onStart(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*, int, const xmlChar**, int,
        int, const xmlChar**)
    {
        builderOf(context).start(nameOf(localName));
    }

    void onEnd(void* context, const xmlChar* localName, const xmlChar*, const xmlChar*)
    {
        builderOf(context).end(nameOf(localName));
    }

    void onCharacters(void* context, const xmlChar* text, int length)
    {
        builderOf(context).characters(reinterpret_cast<const char*>(text), length);
    }

    // A property list needs no entities of its own, so a declaration ends the read before its
    // entity can be expanded. Built-in ones such as &amp; need no declaration and still work.
    void onEntityDeclaration(void* context, const xmlChar*, int, const xmlChar*, const xmlChar*, xmlChar*)
    {
        builderOf(context).fail("an entity declaration");
    }

    // libxml2 reports entities declared with NDATA through this separate callback, so both are
    // needed to refuse every kind.
    void onUnparsedEntity(void* context, const xmlChar*, const xmlChar*, const xmlChar*, const xmlChar*)
    {
        builderOf(context).fail("an entity declaration");
    }

    // libxml2 would print its complaints; the caller gets one reason instead.
    void onError(void*, xmlError*)
    {
    }

    xmlSAXHandler handlers()
    {
        xmlSAXHandler sax;
        std::memset(&sax, 0, sizeof sax);
        // Without this mark libxml2 ignores the namespace-aware element callbacks set below.
        // Callbacks left null by the memset are skipped, so comments and processing instructions
        // pass unnoticed.
        sax.initialized = XML_SAX2_MAGIC;
        sax.startElementNs = onStart;
        sax.endElementNs = onEnd;
        sax.characters = onCharacters;
        sax.cdataBlock = onCharacters;
        sax.entityDecl = onEntityDeclaration;
        sax.unparsedEntityDecl = onUnparsedEntity;
        sax.serror = onError;
        return sax;
    }

} // namespace

std::optional<PlistValue> PlistXmlReader::read(std::string_view xml, std::size_t maximumDepth, std::string* error)
{
    auto refuse = [&](const std::string& reason) -> std::optional<PlistValue> {
        if (error)
            *error = "not a property list: " + reason;
        return std::nullopt;
    };
    if (xml.size() > static_cast<std::size_t>(std::numeric_limits<int>::max()))
        return refuse("too large");
    // libxml2 sets up its global state on first use, unguarded: done once here, before two
    // workers parsing their first answers at the same moment can race to it.
    [[maybe_unused]] static const bool initialised = [] {
        xmlInitParser();
        return true;
    }();
    static const xmlSAXHandler sax = handlers();
    Builder builder(maximumDepth);
    // The first bytes tell the encoding; the push parser takes them when it is made.
    int head = static_cast<int>(std::min<std::size_t>(xml.size(), 4));
    xmlSAXHandler copy = sax;
    xmlParserCtxtPtr context = xmlCreatePushParserCtxt(&copy, nullptr, xml.data(), head, nullptr);
    if (!context)
        return refuse("the XML reader could not start");
    // Must be set before the first xmlParseChunk, because the callbacks reach the Builder through
    // it.
    context->_private = &builder;
    builder.context = context;
    // No network, no external subset; documents deeper than libxml2's own default are ours to judge.
    xmlCtxtUseOptions(context, XML_PARSE_NONET | XML_PARSE_HUGE | XML_PARSE_NOWARNING | XML_PARSE_NOERROR);
    // Fed in pieces: the parser copies what it is given into its own buffer, so one chunk of the
    // whole text held a second copy of a large answer while it was read.
    constexpr std::size_t kPiece = 256 * 1024;
    std::size_t offset = static_cast<std::size_t>(head);
    // The body runs at least once so that the parser is told of the end even when the head was the
    // whole text. For 600,000 bytes the pieces after the 4-byte head are 262,144, 262,144 and
    // 75,708, the last one marked as final.
    do {
        std::size_t piece = std::min(kPiece, xml.size() - offset);
        bool last = offset + piece == xml.size();
        xmlParseChunk(context, xml.data() + offset, static_cast<int>(piece), last ? 1 : 0);
        offset += piece;
    } while (offset < xml.size() && builder.failure.empty());
    // Read now, because the context is freed before the verdict is given.
    bool wellFormed = context->wellFormed != 0;
    // The parser makes a document of its own to hold a declared internal subset, even for a SAX reader.
    if (context->myDoc) {
        xmlFreeDoc(context->myDoc);
        context->myDoc = nullptr;
    }
    xmlFreeParserCtxt(context);
    // The Builder's reason comes first: it is more exact than the general ones below, and a failed
    // read may have left a partial root that must not be returned.
    if (!builder.failure.empty())
        return refuse(builder.failure);
    if (!wellFormed)
        return refuse("not well-formed XML");
    if (!builder.root)
        return refuse("no value");
    return std::move(builder.root);
}

} // namespace veltrane
