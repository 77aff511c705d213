// Where a page really goes. A user may name a symbolic link to a page kept
// elsewhere, and the page replaces the file the link leads to; but a link
// planted by someone else in a shared folder such as /tmp is never followed,
// even where the kernel's own guard (fs.protected_symlinks) is off, so that
// nobody can make the program overwrite another file of the user's.
#pragma once

#include <string>

namespace vel {

// `fileName` with every symbolic link on the way (in the folders and at the
// end, link after link) replaced by what it leads to. A name that does not
// exist yet stays as it is.
// Failures: EFCreateError("Cannot create file <fileName>") with a second
// line naming the link, when a link lies in a sticky folder that everyone
// may write to and belongs neither to the caller nor to the folder's owner
// (the rule the kernel applies when fs.protected_symlinks is on), or when
// the links go round in circles.
std::string resolveOutputTarget(const std::string& fileName);

}  // namespace vel
