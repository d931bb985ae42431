// Printed pages as their readers see them: the lines of a text compared
// with blanks squeezed to one and empty lines left out (pdftotext -layout
// pads columns), and the words' boxes (pdftotext -bbox) against the page's
// side margins.
#pragma once

#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "testSupport.h"

inline std::vector<std::string> SqueezedLines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
    {
        std::string squeezed;
        std::istringstream words(line);
        for (std::string word; words >> word;)
            squeezed += (squeezed.empty() ? "" : " ") + word;
        if (!squeezed.empty())
            lines.push_back(squeezed);
    }
    return lines;
}

// Every word of the PDF file at `pdf`, as `pdftotext -bbox` places it,
// stands inside side margins of `centimetres`: a column too narrow for its
// texts spills into the margin or off the page.
inline void ExpectPdfInsideSideMargins(const std::string& pdf, double centimetres = 1)
{
    const std::string boxes = RunCommand("pdftotext -bbox '" + pdf + "' - 2>/dev/null");
    const double margin = centimetres * 72 / 2.54;
    const auto number = [&boxes](const std::string& key, size_t from) {
        const size_t at = boxes.find(key + "=\"", from);
        return at == std::string::npos ? -1.0 : std::strtod(boxes.c_str() + at + key.size() + 2, nullptr);
    };
    int words = 0;
    for (size_t page = boxes.find("<page"); page != std::string::npos; page = boxes.find("<page", page + 1))
    {
        const double width = number("width", page);
        ASSERT_GT(width, 0) << boxes;
        const size_t next = boxes.find("<page", page + 1);
        for (size_t at = boxes.find("<word", page); at < next && at != std::string::npos;
             at = boxes.find("<word", at + 1), ++words)
        {
            const std::string word = boxes.substr(at, boxes.find("</word>", at) - at);
            EXPECT_GE(number("xMin", at), margin) << word;
            EXPECT_LE(number("xMax", at), width - margin) << word;
        }
    }
    EXPECT_GT(words, 0) << pdf;
}
