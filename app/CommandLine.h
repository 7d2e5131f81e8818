#pragma once
// The program's command line: the program path and the words after it.
//
// A command line given as one text is split by the tokenizer below, which knows double
// and single quotes but no escapes. A closing quote always ends a word; an opening quote
// is dropped only at the start of a word; only a space ends a word outside quotes (a tab
// inside a word belongs to it, tabs and spaces before a word are skipped).

#include <cstddef>
#include <string>
#include <vector>

#include "base/strings/PString.h"

struct CommandLineToken {
    size_t textStart = 0;  // first character of the word's text
    size_t textEnd = 0;    // one past its last character
    size_t next = 0;       // where the search for the next word starts
    char16_t ender = 0;    // the character at which the word ended (0 at the end)
};

// Finds the word at or after `from` in a zero-terminated text; false when only spaces and
// tabs remain.
bool NextCommandLineToken(const std::u16string& line, size_t from, CommandLineToken* token);

struct CommandLine {
    PString programPath;
    // The path's text before its last separator.
    PString programFolder;
    // Everything after the character that ended the path, less leading spaces.
    PString argumentText;
    // Every word, the program path first.
    std::vector<PString> words;
    // Something followed the path (the character that ended it was not the end).
    bool hasArguments = false;
};

CommandLine SplitCommandLine(const std::u16string& line);

// The words a system has already split (argv): taken as they are, never split again.
CommandLine CommandLineFromWords(int count, const char* const* words);
