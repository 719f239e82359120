#include <gtest/gtest.h>

#include <memory>

#include "platform/scene/Reflect.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Graphic.h"
#include "platform/ui/LayoutGroup.h"
#include "platform/ui/Panel.h"
#include "platform/ui/Selectable.h"
#include "platform/ui/TextSizeGroup.h"

namespace gb {
namespace {

template <class T>
void expectSameAnswer(Component& c) {
  EXPECT_EQ(componentAs<T>(&c), dynamic_cast<T*>(&c)) << c.type().name << " as " << T::staticType().name;
}

// componentAs trusts each type's registered base; a type registered under the wrong base
// would be taken for what it is not, so every registered type is checked against the language.
TEST(ReflectTest, ComponentAsAnswersAsDynamicCastForEveryRegisteredType) {
  int checked = 0;
  for (const TypeInfo* t : TypeRegistry::all()) {
    if (!t->create) continue;
    std::unique_ptr<Component> c = t->create();
    ASSERT_EQ(&c->type(), t) << t->name << " reports another type";
    expectSameAnswer<Panel>(*c);
    expectSameAnswer<Graphic>(*c);
    expectSameAnswer<Canvas>(*c);
    expectSameAnswer<Selectable>(*c);
    expectSameAnswer<LayoutGroup>(*c);
    expectSameAnswer<LayoutElement>(*c);
    expectSameAnswer<ContentSizeFitter>(*c);
    expectSameAnswer<TextSizeGroup>(*c);
    ++checked;
  }
  EXPECT_GT(checked, 20);  // the app's types are linked in, not only the framework's
  EXPECT_EQ(componentAs<Panel>(static_cast<Component*>(nullptr)), nullptr);
}

}  // namespace
}  // namespace gb
