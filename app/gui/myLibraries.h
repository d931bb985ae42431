// The libraries the program installs at start-up, one line each in link
// order (as Lua's linit.c lists its libraries): each names a library and its
// one installer, which registers the library's construction kinds, script
// libraries, editors and dialogs and plugs its services into the layers
// below. myApp::OnInit installs them all, and so does the window tests'
// application; a case that wants fewer names the libraries it needs. Every
// installer may run again: nothing is registered twice.
#pragma once

#include <initializer_list>
#include <span>
#include <string_view>

struct myLibrary
{
    const char* name; // the library's CMake name ("adv_pick")
    void (*install)();
};

namespace myLibraries
{
// The table, in link order.
std::span<const myLibrary> All();
// Installs every library of the table, in its order.
void InstallAll();
// Installs the named libraries, in the table's order. A name the table does
// not hold is a misuse: nothing is installed and the answer is false.
bool Install(std::initializer_list<std::string_view> names);
} // namespace myLibraries
