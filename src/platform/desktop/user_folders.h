#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velmora::desktop {

// The desktop's pictures folder, as xdg-user-dir PICTURES finds it: the last XDG_PICTURES_DIR
// line of user-dirs.dirs in $XDG_CONFIG_HOME (~/.config when unset, empty or relative). Where the
// file names none, or cannot be read, ~/Pictures, as Qt and KDE take it (xdg-user-dir itself
// answers the home folder, over which a sort by year would spread its folders). Empty, with
// whyNot, when HOME is unset.
std::string PicturesFolder(std::string& whyNot);

// The folder the text of a user-dirs.dirs names for name, below home; none where no line names
// it. A value is written as xdg-user-dirs-update writes it, in double quotes, "$HOME/..." or an
// absolute path, a backslash taking the byte after it as it is; any other line is passed over.
std::optional<std::string> UserFolderIn(std::string_view dirsFile, std::string_view name,
                                        std::string_view home);

}  // namespace velmora::desktop
