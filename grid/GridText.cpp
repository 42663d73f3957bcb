/*
 * Turns text into cell strings and back in two separate dialects. Pasted text goes through
 * TokenisePaste, which knows no quotes and merges runs of separators, so empty cells inside a line
 * vanish. Saved records go through JoinRecord and ParseRecords, where each comma counts and quotes
 * protect commas, quotes and line breaks. QuoteField and the quoted branch of ParseRecords must
 * keep to the same rules, or saved fields will not read back as they were.
 */
#include "grid/GridText.h"

namespace gridtext {

namespace {

// Compares characters directly, so bytes above 0x7F, negative where char is signed, are simply not
// spaces.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '\v' || c == '\f'; }

std::string trim(std::string_view s)
{
    std::size_t b = 0, e = s.size();
    while (b < e && isSpace(s[b]))
        ++b;
    while (e > b && isSpace(s[e - 1]))
        --e;
    return std::string(s.substr(b, e - b));
}

bool isSeparator(char c) { return c == '\t' || c == ',' || c == '\n'; }

} // namespace

std::vector<std::vector<std::string>> TokenisePaste(std::string_view text)
{
    std::vector<std::vector<std::string>> lines;
    std::size_t pos = 0;
    while (pos < text.size()) {
        const std::size_t nl = text.find('\n', pos);
        std::string_view line = nl == std::string_view::npos ? text.substr(pos) : text.substr(pos, nl - pos);
        const bool terminated = nl != std::string_view::npos;
        pos = terminated ? nl + 1 : text.size();
        // Declared outside the if because line only views it and must stay valid until the tokens
        // are cut. The space is no separator, so it becomes one token that trim empties; a line of
        // separators alone gives no token.
        std::string blank = " ";
        if (line.empty() && terminated)
            line = blank;
        std::vector<std::string> tokens;
        std::size_t i = 0;
        while (i < line.size()) {
            while (i < line.size() && isSeparator(line[i]))
                ++i;
            // Separators at the end of the line leave nothing to read, so "a,," gives just "a".
            if (i >= line.size())
                break;
            std::size_t j = i;
            while (j < line.size() && !isSeparator(line[j]))
                ++j;
            tokens.push_back(trim(line.substr(i, j - i)));
            i = j;
        }
        lines.push_back(std::move(tokens));
    }
    return lines;
}

std::string QuoteField(std::string_view field)
{
    if (field.find_first_of(",\"\r\n") == std::string_view::npos)
        return std::string(field);
    std::string out = "\"";
    for (char c : field) {
        if (c == '"')
            out += '"';
        out += c;
    }
    out += '"';
    return out;
}

std::string JoinRecord(const std::vector<std::string>& fields)
{
    std::string out;
    for (std::size_t i = 0; i < fields.size(); ++i) {
        if (i)
            out += ',';
        out += QuoteField(fields[i]);
    }
    return out;
}

std::vector<std::vector<std::string>> ParseRecords(std::string_view text)
{
    std::vector<std::vector<std::string>> records;
    std::size_t i = 0;
    const std::size_t n = text.size();
    // A line end that closes the text starts no further record, while an empty line gives a record
    // with one empty field.
    while (i < n) {
        std::vector<std::string> fields;
        std::string field;
        bool endOfRecord = false;
        while (!endOfRecord) {
            field.clear();
            if (i < n && text[i] == '"') {
                // Quoted: up to the closing quote, "" standing for one quote.
                ++i;
                // A quote that is never closed takes the rest of the text, line breaks included.
                while (i < n) {
                    if (text[i] == '"') {
                        // The pair must be tested before the closing quote: "a""b" in quotes reads
                        // as a"b.
                        if (i + 1 < n && text[i + 1] == '"') {
                            field += '"';
                            i += 2;
                            continue;
                        }
                        ++i;
                        break;
                    }
                    field += text[i++];
                }
                // Anything between the closing quote and the separator belongs to the field.
                while (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
                    field += text[i++];
            } else {
                while (i < n && text[i] != ',' && text[i] != '\n' && !(text[i] == '\r' && i + 1 < n && text[i + 1] == '\n'))
                    field += text[i++];
            }
            fields.push_back(field);
            // A comma keeps the record open even at the end of the text, so "a," gives "a" and an
            // empty field.
            if (i >= n) {
                endOfRecord = true;
            } else if (text[i] == ',') {
                ++i;
            } else {
                // The loops above stop at "\r" only when "\n" follows, so skipping two is within
                // the text; a lone "\r" stays in its field.
                i += text[i] == '\r' ? 2 : 1;
                endOfRecord = true;
            }
        }
        records.push_back(std::move(fields));
    }
    return records;
}

} // namespace gridtext
