#pragma once

#include <string>
#include <string_view>

namespace velmora::desktop {

// A notification for the desktop's notification server, as freedesktop.org's notification
// protocol has it: a summary of plain text and a body that may hold markup, both carried by
// the session bus, which takes UTF-8 only.
struct Notification {
  std::string AppName;
  std::string Icon;     // an icon's name in the theme
  std::string Summary;  // plain text
  std::string Body;     // plain text, made markup when it is shown
  bool Urgent = false;  // a server keeps an urgent one until it is closed
};

// Shows notification through notify-send (libnotify-bin), found on PATH, and waits for it to be
// handed over. False when none could be shown: no notify-send, or one that found no session bus
// or no server (as in a session over ssh, or a service).
bool ShowNotification(const Notification& notification);

// text as valid UTF-8: each byte that begins no whole UTF-8 character (a name written in another
// character set) becomes U+FFFD, as file managers show such names.
std::string ValidUtf8(std::string_view text);

// text as the markup of a body: ValidUtf8, with &, < and > written as entities, so that a name
// that holds them is shown as it is.
std::string BodyMarkup(std::string_view text);

}  // namespace velmora::desktop
