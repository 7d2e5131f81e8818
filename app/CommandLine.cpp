/*
 * Splits a command line into the program path and its words, either from one UTF-16 text or from
 * words already separated, and fills the same CommandLine for both. For a text, SplitCommandLine
 * first takes the path with NextCommandLineToken, then calls it again from each token's next until
 * it finds no word or the token ended at the terminator. The tokenizer only reports positions;
 * Text cuts them out and converts them to UTF-8.
 */
#include "app/CommandLine.h"

#include "platform/Utf.h"

namespace {

// Positions past the end read as the terminator, so the scanning loops need no length check, and a
// zero inside the text ends it as well.
char16_t At(const std::u16string& line, size_t i) {
    return i < line.size() ? line[i] : 0;
}

PString Text(const std::u16string& line, size_t start, size_t end) {
    if (end <= start) return PString();
    return PString(platform::Utf16ToUtf8(line.data() + start, static_cast<int>(end - start)));
}

}  // namespace

bool NextCommandLineToken(const std::u16string& line, size_t from, CommandLineToken* token) {
    size_t i = from;
    while (At(line, i) == u' ' || At(line, i) == u'\t') ++i;
    if (At(line, i) == 0) return false;

    const size_t first = i;
    size_t textStart = first;
    int doubleQuotes = 0;
    int singleQuotes = 0;
    for (;; ++i) {
        char16_t c = At(line, i);
        bool ends = false;
        if (c == 0) {
            ends = true;
        } else if (c == u' ') {
            // A space inside either kind of quote belongs to the word.
            ends = doubleQuotes == 0 && singleQuotes == 0;
        } else if (c == u'"') {
            if (doubleQuotes == 0) {
                doubleQuotes = 1;
                if (i == first) textStart = i + 1;
            } else {
                --doubleQuotes;
                ends = doubleQuotes == 0 && singleQuotes == 0;
            }
        } else if (c == u'\'') {
            if (singleQuotes == 0) {
                singleQuotes = 1;
                if (i == first) textStart = i + 1;
            } else {
                --singleQuotes;
                ends = doubleQuotes == 0 && singleQuotes == 0;
            }
        }
        if (ends) {
            token->textStart = textStart;
            token->textEnd = i;
            token->ender = c;
            // At the terminator next stays on it, so another call finds no word and never passes
            // an embedded zero; otherwise the space or closing quote is stepped over.
            token->next = c == 0 ? i : i + 1;
            return true;
        }
    }
}

CommandLine SplitCommandLine(const std::u16string& line) {
    CommandLine result;
    CommandLineToken token;
    if (!NextCommandLineToken(line, 0, &token)) return result;

    // For "/a b/c" -x y with the quotes typed, the text runs from 1 to 7, next is 8, the argument
    // text is -x y and the words are /a b/c, -x and y.
    result.programPath = Text(line, token.textStart, token.textEnd);
    result.programFolder = result.programPath.BeforeLast('/', false, true);
    result.hasArguments = token.ender != 0;
    result.words.push_back(result.programPath);
    if (!result.hasArguments) return result;

    size_t rest = token.next;
    while (At(line, rest) == u' ') ++rest;
    // Cut at the first zero, where the tokenizer stops too.
    size_t end = line.find(u'\0');
    result.argumentText = Text(line, rest, end == std::u16string::npos ? line.size() : end);
    for (size_t from = token.next; NextCommandLineToken(line, from, &token);) {
        result.words.push_back(Text(line, token.textStart, token.textEnd));
        if (token.ender == 0) break;
        from = token.next;
    }
    return result;
}

CommandLine CommandLineFromWords(int count, const char* const* words) {
    CommandLine result;
    if (count <= 0 || words == nullptr || words[0] == nullptr) return result;
    result.programPath = words[0];
    result.programFolder = result.programPath.BeforeLast('/', false, true);
    result.words.push_back(result.programPath);
    result.hasArguments = count > 1;
    for (int i = 1; i < count && words[i] != nullptr; ++i) {
        result.words.push_back(PString(words[i]));
        // Joined with single spaces and no quotes: the words "a b" and "c" give "a b c", so only
        // the words list keeps the boundaries.
        if (i > 1) result.argumentText += " ";
        result.argumentText += words[i];
    }
    return result;
}
