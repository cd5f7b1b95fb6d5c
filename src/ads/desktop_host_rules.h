#pragma once
// How the desktop stand-in for the host answers advertising requests, so that both reward
// offers can be played and every path tried without a phone. Rules are entries separated by
// ';' or new lines, each METHOD=ANSWER or METHOD=ANSWER@SECONDS:
//   reward   answers with the call's argument, the award tag (ADShowReward=reward@2)
//   fail     answers "fail"
//   refuse   the host lacks the method (METHOD "*" refuses every method)
//   silent   never answers, as every method without a rule
// The answer goes to the facade, AdEmpty.ReceiveRewardFromAndroid on the object "AdEmpty".
#include <string>
#include <string_view>

namespace norvo {

class DesktopHost;

// False with `error` set (and no rule applied) when a rule is malformed.
bool ApplyDesktopHostRules(DesktopHost& host, std::string_view rules, std::string& error);

}  // namespace norvo
