// The sound board of GameMode: icon groups of picture buttons and the phrase group of text
// buttons, built once at the first start; a press stops the sound player and plays its clip.
#include <string>

#include "board/BoardButtons.h"
#include "platform/device/Log.h"
#include "scan/GameMode.h"
#include "support/VSound.h"

namespace gb {

namespace {
constexpr size_t kPhraseGroup = 3;

std::string groupName(long long g) { return "group " + std::to_string(g); }

// A template that cannot make buttons: said once, however many groups it leaves empty.
struct PrefabTrouble {
  std::string problem;  // empty when the template is usable
  bool told = false;
  // True when the group must be left out. The first call with a problem logs it and names that
  // group; later calls skip without a word.
  bool skips(const std::string& group) {
    if (problem.empty()) return false;
    if (!told) Log::error("GameMode: " + problem + "; its buttons are left out, from " + group + " on");
    told = true;
    return true;
  }
};
}  // namespace

void GameMode::onStart() { buildBoard(); }

// Fills each group on its own: a missing container or template skips that group and the loop goes
// on. Button i of group g is bound to the pair (g, i), which its click looks up again later.
void GameMode::buildBoard() {
  // A scene that breaks the board's configuration loses the entries it cannot fill: one line
  // says what was left out, and nothing is read past the end of a list.
  const size_t groups = groupContentL.size();
  if (groups <= kPhraseGroup)
    Log::error("GameMode: the board has " + std::to_string(groups) + " groups; group " +
               std::to_string(kPhraseGroup) + " holds the phrases and is missing");
  PrefabTrouble iconTrouble{prefabProblem(btnIconPrefab, {.icon = true}, "btnIconPrefab")};
  PrefabTrouble phraseTrouble{prefabProblem(btnPhrasePrefab, {.text = true}, "btnPhrasePrefab")};

  std::vector<std::string> phrases;
  // Without a phrase group the captions stay empty, and the loop below never reaches the index
  // that would use them.
  if (groups > kPhraseGroup) phrases = groupCaptions(groupContentL[kPhraseGroup]);

  for (size_t g = 0; g < groups; ++g) {
    const GroupContent& content = groupContentL[g];
    size_t count = content.clipL.size();
    // Tested before the container, so a group without clips logs nothing even when its container
    // is missing.
    if (count == 0) continue;
    // groupTransL may be shorter than groupContentL; an index past its end counts as no container.
    Node* container = g < groupTransL.size() ? groupTransL[g].get() : nullptr;
    if (!container) {
      Log::error("GameMode: " + groupName(g) + " has no container in groupTransL; its " +
                 std::to_string(count) + " buttons are left out");
      continue;
    }
    if (g == kPhraseGroup) {
      if (phraseTrouble.skips(groupName(g))) continue;
      // Phrase buttons go under the container's first child, whereas icon buttons go directly
      // under the container.
      Node* list = container->child(0);
      if (!list) {
        Log::error("GameMode: the container " + container->path() +
                   " of the phrases has no child to hold them");
        continue;
      }
      if (phrases.size() < count) {
        Log::error("GameMode: " + groupName(g) + " has " + std::to_string(count) + " clips but " +
                   std::to_string(phrases.size()) + " captions; the clips without one are left out");
        // With 12 clips and 10 captions, count becomes 10 and clips 10 and 11 get no button.
        count = phrases.size();
      }
      for (size_t i = 0; i < count; ++i) {
        Button& button = spawnBoardButton(btnPhrasePrefab, *list);
        captionOf(button).setText(phrases[i]);
        BtnClickAndLock(button, int(g), int(i));
      }
    } else {
      if (iconTrouble.skips(groupName(g))) continue;
      // Only a shortage matters: with 5 clips and 7 pictures, count stays 5 and the last two
      // pictures go unused.
      if (content.spriteL.size() < count) {
        Log::error("GameMode: " + groupName(g) + " has " + std::to_string(count) + " clips but " +
                   std::to_string(content.spriteL.size()) + " pictures; the clips without one are left out");
        count = content.spriteL.size();
      }
      for (size_t i = 0; i < count; ++i) {
        Button& button = spawnBoardButton(btnIconPrefab, *container);
        iconOf(button).setSprite(content.spriteL[i]);
        BtnClickAndLock(button, int(g), int(i));
      }
    }
  }

  for (size_t k = 0; k < groupBtnL.size(); ++k) {
    if (!groupBtnL[k]) {
      Log::error("GameMode: groupBtnL has no button at entry " + std::to_string(k));
      continue;
    }
    bindToLifetime(groupBtnL[k]->onClick().subscribe([this, k](Unit) {
      VSound::Tap();
      btnGroup(int(k));
    }));
  }
  // btnGroup throws for a group without a container, so the first group is opened only when it has
  // one.
  if (!groupTransL.empty() && groupTransL[0]) btnGroup(0);

  buildSqueak();
}

// The click keeps the two indices, not the clip, and reads groupContentL at the press. The list
// could differ by then from what the board was built with, hence the second bounds check.
void GameMode::BtnClickAndLock(Button& btn2, int jj, int ii) {
  bindToLifetime(btn2.onClick().subscribe([this, jj, ii](Unit) {
    VSound::StopAllSounds();
    if (jj < 0 || size_t(jj) >= groupContentL.size() || ii < 0 ||
        size_t(ii) >= groupContentL[size_t(jj)].clipL.size())
      throw Error("GameMode: " + groupName(jj) + " has no clip " + std::to_string(ii));
    VSound::Play(groupContentL[size_t(jj)].clipL[size_t(ii)]);
  }));
}

// Shows one group and hides the others. The index is checked before anything changes, so a bad one
// throws and leaves the board as it was. The chosen group must have a container, but its button
// may be missing.
void GameMode::btnGroup(int ii) {
  if (ii < 0 || size_t(ii) >= groupTransL.size() || !groupTransL[size_t(ii)])
    throw Error("GameMode: groupTransL has no container for " + groupName(ii));
  // Resets everything before setting the chosen entry, so the previous group need not be
  // remembered. For group 2, all buttons become pressable and all containers hidden; then button 2
  // is locked and container 2 shown.
  for (auto& button : groupBtnL)
    if (button) button->setInteractable(true);
  for (auto& container : groupTransL)
    if (container) container->setActive(false);
  if (size_t(ii) < groupBtnL.size() && groupBtnL[size_t(ii)]) groupBtnL[size_t(ii)]->setInteractable(false);
  groupTransL[size_t(ii)]->setActive(true);
}

}  // namespace gb
