// The ODBC tests' data sources: the unixODBC driver manager with the
// MariaDB ODBC driver against the test MariaDB server, defined once per
// process in a private odbc.ini.
#pragma once

#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

#include <wx/filename.h>

#include "testSupport.h"

namespace odbcTesting
{
inline const char* const kDataSource = "rt_odbc";
inline const char* const kCatalogSource = "rt_odbc_catalog";
// The first source with UTF-8 as the driver's character set: every text
// reaches the server whole.
inline const char* const kUTF8Source = "rt_odbc_utf8";
// The lessons database's default data source name, holding its own login
// (the program then gives none).
inline const char* const kLessonsSource = "QRX2022V24";

struct Server
{
    std::string host, port, user, password, database;
};

inline std::string FindMariaDBDriver()
{
    for (const char* path : {"/usr/lib/x86_64-linux-gnu/odbc/libmaodbc.so",
                             "/usr/lib/aarch64-linux-gnu/odbc/libmaodbc.so", "/usr/lib64/libmaodbc.so",
                             "/usr/lib/libmaodbc.so"})
        if (wxFileName::FileExists(path))
            return path;
    return std::string();
}

// A database of this process for the stand-in catalog views.
inline std::string CatalogDatabase()
{
    return "rt_odbc_catalog_" + std::to_string(getpid());
}

// A database of this process for the lessons data source.
inline std::string LessonsDatabase()
{
    return "rt_qrx_lessons_" + std::to_string(getpid());
}

// Writes the driver and the data sources once per process, in a folder
// of its own, and points the driver manager at it.
inline bool DefineDataSources(const Server& server, const std::string& driver)
{
    // Removed when the test program ends.
    static TempFolder config("rt_odbc");
    static bool defined = false;
    if (defined)
        return true;
    const std::string& folder = config.Native();
    if (folder.empty())
        return false;
    defined = true;
    std::ofstream(folder + "/odbcinst.ini") << "[MariaDB test]\nDriver = " << driver << "\n";
    const auto source = [&](const char* name, const std::string& database, const char* charset = "latin1") {
        return std::string("[") + name + "]\nDriver = MariaDB test\nSERVER = " + server.host +
               "\nPORT = " + server.port + "\nDATABASE = " + database + "\nCHARSET = " + charset + "\n"
               // Literals read as SQL Server reads them: a backslash is a
               // plain character.
               "INITSTMT = SET SESSION sql_mode = CONCAT_WS(',', NULLIF(@@SESSION.sql_mode, ''), "
               "'NO_BACKSLASH_ESCAPES')\n";
    };
    std::ofstream(folder + "/odbc.ini") << source(kDataSource, server.database) << "\n"
                                        << source(kCatalogSource, CatalogDatabase()) << "\n"
                                        << source(kUTF8Source, server.database, "utf8mb4") << "\n"
                                        << source(kLessonsSource, LessonsDatabase()) << "USER = " << server.user
                                        << "\nPASSWORD = " << server.password << "\n";
    setenv("ODBCSYSINI", folder.c_str(), 1);
    setenv("ODBCINI", (folder + "/odbc.ini").c_str(), 1);
    return true;
}
} // namespace odbcTesting
