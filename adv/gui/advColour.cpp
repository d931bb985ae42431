// The named palette's look-ups.
#include "advColour.h"

// Both look-ups read every entry until one matches, so all 30 must be filled: an entry left out
// would hold null pointers, and ToName would follow one. Entries point at the header's colours, so
// a value changed there is seen here.
const advColour::Named advColour::kNamed[30] = {
    {"Black", &advColour::Black},
    {"DkGray", &advColour::DkGray},
    {"Gray", &advColour::Gray},
    {"LtGray", &advColour::LtGray},
    {"White", &advColour::White},
    {"DkRed", &advColour::DkRed},
    {"Red", &advColour::Red},
    {"LtRed", &advColour::LtRed},
    {"DkOrange", &advColour::DkOrange},
    {"Orange", &advColour::Orange},
    {"LtOrange", &advColour::LtOrange},
    {"DkYellow", &advColour::DkYellow},
    {"Yellow", &advColour::Yellow},
    {"LtYellow", &advColour::LtYellow},
    {"DkGreen", &advColour::DkGreen},
    {"Green", &advColour::Green},
    {"LtGreen", &advColour::LtGreen},
    {"HiGreen", &advColour::HiGreen},
    {"BlueGreen", &advColour::BlueGreen},
    {"Olive", &advColour::Olive},
    {"Brown", &advColour::Brown},
    {"DkBlue", &advColour::DkBlue},
    {"Blue", &advColour::Blue},
    {"LtBlue", &advColour::LtBlue},
    {"LtLtBlue", &advColour::LtLtBlue},
    {"HiBlue", &advColour::HiBlue},
    {"Cyan", &advColour::Cyan},
    {"DkPurple", &advColour::DkPurple},
    {"Purple", &advColour::Purple},
    {"Magenta", &advColour::Magenta}};

bool advColour::FromName(const wxString& name, wxColour& colour)
{
    for (const Named& entry : kNamed)
        if (name.IsSameAs(entry.name, false))
        {
            // The result is written on a match alone: after a false return the caller's colour is
            // as it was.
            colour = *entry.colour;
            return true;
        }
    return false;
}

wxString advColour::ToName(const wxColour& colour)
{
    // The three channels must match exactly, with no nearest colour: (192, 0, 0) gives "Red",
    // (193, 0, 0) gives an empty string.
    for (const Named& entry : kNamed)
        if (entry.colour->Red() == colour.Red() && entry.colour->Green() == colour.Green() &&
            entry.colour->Blue() == colour.Blue())
            return entry.name;
    return wxString();
}
