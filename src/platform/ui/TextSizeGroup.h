#pragma once
#include <string>
#include <vector>

#include "platform/scene/Reflect.h"
#include "platform/ui/Text.h"

namespace gb {

// Labels that sit side by side in one size: each frame, after the layout, every member is drawn
// at the smallest of the sizes the members would take on their own (best fit or font size), so
// a long word in one button does not leave its neighbour in bigger letters. The members are the
// listed labels and the first label under each active child of the node named childLabels
// (rows built at run time from a template).
class TextSizeGroup : public Component {
  GB_COMPONENT(TextSizeGroup)
 public:
  std::vector<Ref<Text>> labels;
  std::string childLabels;  // a child's name; empty: none

  void match();  // sets the members' common size now

 private:
  struct Member {
    Text* text = nullptr;
    std::string seen;  // the text its own size was found for
    Vec2 box{-1, -1};
    int ownSize = 0;
  };
  void add(Text* t);
  std::vector<Member> members_;  // kept between frames: a row that does not change costs no fitting
  size_t count_ = 0;
};

}  // namespace gb
