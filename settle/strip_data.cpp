#include "settle/strip_data.h"

#include <tinyxml2.h>

#include <cctype>
#include <cstdint>
#include <cstring>
#include <optional>
#include <vector>


namespace {

using tinyxml2::XMLDocument;
using tinyxml2::XMLElement;

// Decimal text as the data files write it: blanks, an optional sign, digits up
// to the first non-digit; no digits reads as 0. nullopt when it overflows.
std::optional<int64_t> decimalText(const char* text) {
    if (!text) return 0;
    const char* p = text;
    while (*p && std::isspace(static_cast<unsigned char>(*p))) ++p;
    bool negative = false;
    if (*p == '+' || *p == '-') negative = *p++ == '-';
    int64_t v = 0;
    for (; *p >= '0' && *p <= '9'; ++p) {
        v = v * 10 + (*p - '0');
        if (v > INT32_MAX + int64_t{1}) return std::nullopt;
    }
    v = negative ? -v : v;
    if (v > INT32_MAX || v < INT32_MIN) return std::nullopt;
    return v;
}

std::string quoted(const char* text) {
    std::string s = text ? text : "";
    if (s.size() > 24) s = s.substr(0, 24) + "...";
    return "\"" + s + "\"";
}

// Parses and finds the root; the two failures keep the texts they always had.
XMLElement* openRoot(XMLDocument& doc, const char* data, size_t size, std::string& error) {
    const tinyxml2::XMLError code = doc.Parse(data, size);
    if (code != tinyxml2::XML_SUCCESS) {
        error = "xml:fail:" + std::to_string(static_cast<int>(code));
        return nullptr;
    }
    XMLElement* root = doc.FirstChildElement();
    if (!root) error = "xml:rootElement Error";
    return root;
}

// Reads the value element `value_name` of every `inner` under each `outer`
// into out[outer][inner]; `what_outer` and `what_inner` name them in messages.
struct Shape {
    const char* outer;
    int outers;
    const char* inner;
    int inners;
    const char* value;
    int64_t min, max;
    int outer_base;  // first outer number in messages (reel 1, pic 1)
    int inner_base;  // first inner number in messages (position 0, kindof 1)
    const char* outer_word;
    const char* inner_word;
};

template <class Cell>
bool readShape(XMLElement* root, const Shape& s, Cell* out, std::string& error) {
    XMLElement* outer = root->FirstChildElement(s.outer);
    for (int i = 0; i < s.outers; ++i, outer = outer->NextSiblingElement(s.outer)) {
        if (!outer) {
            error = "only " + std::to_string(i) + " \"" + s.outer + "\" elements, " + std::to_string(s.outers) +
                    " needed";
            return false;
        }
        const std::string where_outer = std::string(s.outer_word) + " " + std::to_string(i + s.outer_base);
        XMLElement* inner = outer->FirstChildElement(s.inner);
        for (int j = 0; j < s.inners; ++j, inner = inner->NextSiblingElement(s.inner)) {
            if (!inner) {
                error = where_outer + ": only " + std::to_string(j) + " \"" + s.inner + "\" elements, " +
                        std::to_string(s.inners) + " needed";
                return false;
            }
            const std::string where = where_outer + " " + s.inner_word + " " + std::to_string(j + s.inner_base);
            XMLElement* value = inner->FirstChildElement(s.value);
            if (!value) {
                error = where + ": no \"" + s.value + "\" element";
                return false;
            }
            const std::optional<int64_t> v = decimalText(value->GetText());
            if (!v) {
                error = where + ": " + s.value + " " + quoted(value->GetText()) + " does not fit a number";
                return false;
            }
            if (*v < s.min || *v > s.max) {
                error = where + ": " + s.value + " " + std::to_string(*v) + " outside " + std::to_string(s.min) +
                        ".." + std::to_string(s.max);
                return false;
            }
            out[i * s.inners + j] = static_cast<Cell>(*v);
        }
    }
    return true;
}

constexpr Shape kStripShape = {"reel", kReels, "rank", kStripLength, "pic", 0, kSymbolIds - 1, 1, 0, "reel", "position"};
constexpr Shape kPayoutShape = {"pic", kPaySymbols, "kindof", kPayCounts, "coin", 0, kMaxPayCoin, 1, 1, "pic", "kindof"};

// The whole buffer into a scratch table, copied into `out` only when it
// is valid.
template <class Table>
bool parseTable(const char* data, size_t size, const Shape& shape, Table& out, std::string& error) {
    XMLDocument doc(true, tinyxml2::PRESERVE_WHITESPACE);
    XMLElement* root = openRoot(doc, data, size, error);
    Table scratch;
    if (!root || !readShape(root, shape, &scratch[0][0], error)) return false;
    std::memcpy(out, scratch, sizeof(Table));
    return true;
}

}  // namespace

bool parseStripXml(const char* data, size_t size, StripSet& out, std::string& error) {
    return parseTable(data, size, kStripShape, out, error);
}

bool parsePayoutXml(const char* data, size_t size, PayTable& out, std::string& error) {
    return parseTable(data, size, kPayoutShape, out, error);
}
