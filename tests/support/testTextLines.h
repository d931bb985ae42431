// The lines of a text as a reader of printed pages compares them: blanks
// squeezed to one, empty lines left out (pdftotext -layout pads columns).
#pragma once

#include <sstream>
#include <string>
#include <vector>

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
