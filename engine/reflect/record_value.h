#pragma once

#include <memory>
#include <utility>

namespace engine {

class TypeInfo;
template <class T>
const TypeInfo& TypeOf();

/// A value of some reflected record type, chosen at run time (a stored constant such as collision
/// data). Stored text names the type: {"type": "CollisionData", "data": {...}}. The held value is
/// shared between copies and never changed in place.
class RecordValue {
 public:
  RecordValue() = default;
  RecordValue(const TypeInfo* type, std::shared_ptr<const void> value) : type_(type), value_(std::move(value)) {}

  /// A record holding a copy of `value`.
  template <class T>
  static RecordValue Of(const T& value) {
    return RecordValue(&TypeOf<T>(), std::make_shared<T>(value));
  }

  /// Type of the held record, or null when empty.
  const TypeInfo* type() const { return type_; }
  const void* data() const { return value_.get(); }
  bool empty() const { return !value_; }
  /// The held record when it is a T, else null.
  template <class T>
  const T* As() const {
    return type_ == &TypeOf<T>() ? static_cast<const T*>(value_.get()) : nullptr;
  }

 private:
  const TypeInfo* type_ = nullptr;
  std::shared_ptr<const void> value_;
};

}  // namespace engine
