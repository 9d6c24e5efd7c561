/*
 * A recursive-descent parser over a NUL-terminated UTF-8 buffer. document reads one value between
 * optional whitespace, and valueAt dispatches on the first character to objectAt, arrayAt, string,
 * literal or number, each advancing the shared position. The first error is kept in failed and
 * later ones are ignored; every caller checks failed after a nested call and unwinds, so document
 * returns void on any error. line counts newlines met in whitespace and inside strings. The top
 * value has depth 1, and each container adds one.
 */
#include "JsonReader.h"

#include <charconv>
#include <cmath>
#include <limits>
#include <string>

namespace
{
// This stands in for units a juce::String cannot hold or that do not form a code point.
constexpr juce::juce_wchar replacementCharacter = 0xfffd;

class Parser
{
public:
    explicit Parser (const char* utf8)
        : position (utf8)
    {
    }

    juce::var document()
    {
        skipSpace();
        auto value = valueAt (1);
        skipSpace();

        // Checked only when parsing succeeded, so the first error stays the one reported; "1 2"
        // fails here.
        if (failed.isEmpty() && *position != 0)
            fail ("text after the end of the session");

        // Any failure throws away the whole value, even the parts that were read correctly.
        return failed.isEmpty() ? value : juce::var();
    }

    juce::String failure() const
    {
        return failed.isEmpty() ? juce::String() : "line " + juce::String (line) + ": " + failed;
    }

private:
    const char* position;
    int line = 1;
    juce::String failed;

    // A character as a message can show it: itself when it is printable ASCII, else its byte
    // value, so that no control character or broken UTF-8 reaches a terminal.
    static juce::String described (char c)
    {
        const auto byte = (uint8_t) c;

        // The range 0x21–0x7e leaves out space and all control bytes; a tab shows as "byte 0x09".
        if (byte > 0x20 && byte < 0x7f)
            return "character '" + juce::String::charToString (byte) + "'";

        return "byte 0x" + juce::String::toHexString (byte).paddedLeft ('0', 2);
    }

    juce::var fail (const juce::String& what)
    {
        // Only the first failure is kept. It returns void so that a caller can write `return fail
        // (...)`.
        if (failed.isEmpty())
            failed = what;

        return {};
    }

    void skipSpace()
    {
        // NUL is not in the skip set, so the loop stops at the end of the buffer and never reads
        // past it.
        for (;; ++position)
        {
            if (*position == '\n')
                ++line;
            else if (*position != ' ' && *position != '\t' && *position != '\r')
                return;
        }
    }

    // Whitespace is skipped on both sides, so callers test separators without handling spaces
    // themselves; on false the position rests after the leading whitespace.
    bool skipPast (char c)
    {
        skipSpace();

        if (*position != c)
            return false;

        ++position;
        skipSpace();
        return true;
    }

    juce::var valueAt (int depth)
    {
        switch (*position)
        {
            case '{': return objectAt (depth);
            case '[': return arrayAt (depth);
            case '"': return string();
            case 't': return literal ("true", true);
            case 'f': return literal ("false", false);
            case 'n': return literal ("null", {});
            // A NUL at the position is the end of the text.
            case 0: return fail ("the text ends where a value should be");
            default: break;
        }

        // A number must start with '-' or a digit, so a leading '+' or '.' is refused as
        // unexpected.
        if (*position == '-' || (*position >= '0' && *position <= '9'))
            return number();

        return fail ("unexpected " + described (*position));
    }

    // Opening a container one level deeper than allowed is refused before anything is read.
    bool tooDeep (int depth)
    {
        // With deepestNesting at 32, the 33rd nested bracket fails here before it is consumed.
        if (depth <= JsonReader::deepestNesting)
            return false;

        fail ("nested deeper than " + juce::String (JsonReader::deepestNesting) + " levels");
        return true;
    }

    juce::var objectAt (int depth)
    {
        if (tooDeep (depth))
            return {};

        ++position;
        auto* object = new juce::DynamicObject();
        // The var holds the object by reference count, so properties set through the raw pointer
        // land in result.
        juce::var result (object);
        skipSpace();

        // This is the path for an empty object such as "{ }".
        if (skipPast ('}'))
            return result;

        for (;;)
        {
            // After a ',' the loop expects a name, so a trailing comma as in {"a":1,} fails here.
            if (*position != '"')
                return fail ("expected a member's name in quotes");

            const auto key = string();

            if (failed.isNotEmpty())
                return {};

            if (! skipPast (':'))
                return fail ("expected ':' after a member's name");

            auto value = valueAt (depth + 1);

            if (failed.isNotEmpty())
                return {};

            // The value is parsed and checked before an empty key drops it; setProperty on a
            // repeated key overwrites the earlier value.
            if (key.toString().isNotEmpty())
                object->setProperty (key.toString(), std::move (value));

            if (skipPast ('}'))
                return result;

            if (! skipPast (','))
                return fail ("expected ',' or '}' in an object");
        }
    }

    juce::var arrayAt (int depth)
    {
        if (tooDeep (depth))
            return {};

        ++position;
        // result owns the array, and items refers into it for the loop below.
        juce::var result (juce::Array<juce::var> {});
        auto& items = *result.getArray();
        skipSpace();

        if (skipPast (']'))
            return result;

        for (;;)
        {
            // A failed item is still added, but the array is thrown away by the return below.
            items.add (valueAt (depth + 1));

            if (failed.isNotEmpty())
                return {};

            if (skipPast (']'))
                return result;

            if (! skipPast (','))
                return fail ("expected ',' or ']' in a list");
        }
    }

    juce::var literal (const char* word, juce::var value)
    {
        const auto length = std::strlen (word);

        // The whole word must match, so "tru" fails here. "trueX" passes here and is refused by
        // the next separator check.
        if (std::strncmp (position, word, length) != 0)
            return fail ("unexpected word");

        position += length;
        return value;
    }

    juce::var number()
    {
        // The grammar is scanned first and only the scanned span is converted, so from_chars never
        // sees a form the scan refused.
        const auto* start = position;
        const auto digits = [this]
        {
            const auto* first = position;

            while (*position >= '0' && *position <= '9')
                ++position;

            return position > first;
        };

        // Only a minus sign is allowed before the digits.
        if (*position == '-')
            ++position;

        if (! digits())
            return fail ("a number without digits");

        if (*position == '.')
        {
            ++position;

            if (! digits())
                return fail ("a number without digits after its point");
        }

        if (*position == 'e' || *position == 'E')
        {
            ++position;

            if (*position == '+' || *position == '-')
                ++position;

            if (! digits())
                return fail ("a number without digits in its exponent");
        }

        double value = 0.0;
        const auto parsed = std::from_chars (start, position, value);

        // A number too large for a double reads as infinite: a number, but none that any setting
        // takes, so the reader of the session names it instead of refusing the whole text.
        if (parsed.ec == std::errc::result_out_of_range)
            value = *start == '-' ? -std::numeric_limits<double>::infinity() : std::numeric_limits<double>::infinity();
        else if (parsed.ec != std::errc())
            return fail ("an unreadable number");

        return value;
    }

    static void appendUtf8 (std::string& out, juce::juce_wchar c)
    {
        // Eight zeroed bytes hold any encoded code point. Only getBytesRequiredFor bytes are
        // appended.
        char bytes[8] = {};
        const auto length = juce::CharPointer_UTF8::getBytesRequiredFor (c);
        juce::CharPointer_UTF8 (bytes).write (c);
        out.append (bytes, length);
    }

    int hexDigit (char c) const
    {
        if (c >= '0' && c <= '9')
            return c - '0';

        // OR-ing with 0x20 lower-cases ASCII letters, so 'A'–'F' and 'a'–'f' both give 10–15.
        if ((c | 0x20) >= 'a' && (c | 0x20) <= 'f')
            return (c | 0x20) - 'a' + 10;

        return -1;
    }

    // Four hex digits after "\u", or -1.
    int unitAfterBackslashU()
    {
        int unit = 0;

        // The digits are read by index without moving; a NUL stops the loop as a non-digit, so
        // nothing past the end is read.
        for (int i = 0; i < 4; ++i)
        {
            const auto digit = hexDigit (position[i]);

            if (digit < 0)
                return -1;

            unit = unit * 16 + digit;
        }

        // The position moves only on success, so a failed read leaves it at the digits.
        position += 4;
        return unit;
    }

    juce::var string()
    {
        // This skips the opening quote, which the caller has already checked.
        ++position;
        std::string text;

        for (;;)
        {
            const auto c = *position;

            if (c == 0)
                return fail ("a text in quotes that does not end");

            ++position;

            if (c == '"')
                break;

            // A raw newline inside quotes still counts, so later errors report the right line.
            if (c == '\n')
                ++line;

            if (c != '\\')
            {
                // Bytes are copied as they are, so UTF-8 text passes through and is decoded once
                // by fromUTF8 at the end.
                text += c;
                continue;
            }

            const auto escaped = *position++;

            switch (escaped)
            {
                case '"': text += '"'; break;
                case '\\': text += '\\'; break;
                case '/': text += '/'; break;
                case 'b': text += '\b'; break;
                case 'f': text += '\f'; break;
                case 'n': text += '\n'; break;
                case 'r': text += '\r'; break;
                case 't': text += '\t'; break;
                case 'u':
                {
                    const auto unit = unitAfterBackslashU();

                    if (unit < 0)
                        return fail ("\\u without four hex digits");

                    appendUtf8 (text, codePointFrom (unit));
                    break;
                }
                default: return fail ("an unknown escape: backslash and " + described (escaped));
            }
        }

        // The explicit size decodes exactly the collected bytes.
        return juce::String::fromUTF8 (text.data(), (int) text.size());
    }

    // A \u unit, with the low half that follows it when it is the high half of a surrogate pair.
    juce::juce_wchar codePointFrom (int unit)
    {
        const auto isHigh = [] (int u) { return u >= 0xd800 && u <= 0xdbff; };
        const auto isLow = [] (int u) { return u >= 0xdc00 && u <= 0xdfff; };

        // A unit of 0, or a low half with no high half before it, cannot stand alone as a code
        // point.
        if (unit == 0 || isLow (unit))
            return replacementCharacter;

        if (! isHigh (unit))
            return (juce::juce_wchar) unit;

        if (position[0] != '\\' || position[1] != 'u')
            return replacementCharacter;

        const auto* afterHigh = position;
        position += 2;
        const auto low = unitAfterBackslashU();

        if (low < 0 || ! isLow (low))
        {
            position = afterHigh; // the next escape is read on its own
            return replacementCharacter;
        }

        return (juce::juce_wchar) (0x10000 + ((unit - 0xd800) << 10) + (low - 0xdc00));
    }
};
} // namespace

namespace JsonReader
{
juce::Result parse (const juce::String& text, juce::var& result)
{
    // The raw UTF-8 pointer lives as long as text, and the parser reads up to its NUL.
    Parser parser (text.toRawUTF8());
    result = parser.document();
    const auto failure = parser.failure();
    return failure.isEmpty() ? juce::Result::ok() : juce::Result::fail (failure);
}
} // namespace JsonReader
