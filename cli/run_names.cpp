/*
 * Hands out names that are unique within one run from up to three registers: files, database
 * tables and BLOB folders. The constructor sets up those the run needs; the others stay empty
 * optionals, which reserveFile and claim pass over. Results depend on the order of calls, so a
 * reservation must come before the claims it is to win.
 */
#include "cli/run_names.h"

#include "export/blob_files.h"
#include "export/postgres_rows.h"
#include "export/sqlite_database.h"

namespace cli {

RunNames::RunNames(OutputFormat format, bool ownFolder, bool blobFolders)
    : extension_(outputExtension(format)), postgres_(format == OutputFormat::Postgres) {
    // At most one of tables_ and files_ is set: a format with a database gets no file register,
    // even in a folder of its own.
    if (format == OutputFormat::Sqlite) tables_ = exports::SqliteDatabase::tableNames();
    else if (postgres_) tables_.emplace();
    else if (ownFolder) files_.emplace();
    if (blobFolders) blobFolders_.emplace();
}

void RunNames::reserveFile(const std::string& stem, const std::string& owner) {
    if (files_) files_->claim(stem, owner, extension_);
}

RunNames::TableNames RunNames::claim(const std::string& stem, const std::string& owner) {
    TableNames names;
    names.exportName = stem;
    if (files_) {
        const vel::UniqueNames::Claim file = files_->claim(stem, owner, extension_);
        if (!file.earlierOwner.empty())
            names.notes.push_back(file.wanted + " is the page of " + file.earlierOwner + "; this table's page is " +
                                  file.name + ".");
        names.file = file.name;
        // Cutting by length presumes that the claimed name ends in extension_.
        names.exportName = file.name.substr(0, file.name.size() - extension_.size());
    }
    if (tables_) {
        const vel::UniqueNames::Claim table =
            postgres_ ? exports::claimPostgresName(*tables_, stem, owner) : tables_->claim(stem, owner);
        if (table.reserved)
            names.notes.push_back("\"" + table.wanted + "\" is a name SQLite keeps for its own tables; this table's is \"" +
                                  table.name + "\".");
        else if (!table.earlierOwner.empty())
            names.notes.push_back("the database's table \"" + table.wanted + "\" is " + table.earlierOwner +
                                  "; this table's is \"" + table.name + "\".");
        names.exportName = table.name;
    }
    if (blobFolders_) {
        // Stays last because it builds on exportName as the steps above left it: a table renamed
        // there gets a folder after its new name.
        const vel::UniqueNames::Claim folder = blobFolders_->claim(exports::safeFileName(names.exportName), owner);
        if (!folder.earlierOwner.empty())
            names.notes.push_back("the BLOB folder " + folder.wanted + " is that of " + folder.earlierOwner +
                                  "; this table's is " + folder.name + ".");
        names.blobFolder = folder.name;
    }
    return names;
}

}  // namespace cli
