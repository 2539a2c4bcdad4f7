#pragma once
// Templates: a builder that makes a subtree under a parent and hands back its controller.
//
//   engine::Template<ProfileUI> profileTemplate{[](engine::Node* parent) {
//       auto* root = parent->createChild("ProfileUI");
//       root->createChild("Title")->addComponent<engine::Label>("Profile");
//       return root->addComponent<ProfileUI>();
//   }};
//   ProfileUI* ui = profileTemplate.instantiate(dashboardNode);
//   ...  ui->node()->destroy();   // a popup closes itself

#include <functional>
#include <utility>

#include "engine/scene/Node.h"

namespace engine {

template <class T = Node>
class Template {
  public:
    using Builder = std::function<T*(Node* parent)>;
    Template() = default;
    Template(Builder b) : build_(std::move(b)) {}
    explicit operator bool() const { return static_cast<bool>(build_); }
    T* instantiate(Node* parent) const { return build_ ? build_(parent) : nullptr; }

  private:
    Builder build_;
};

}  // namespace engine
