#pragma once

#include "core/state/notifier.h"

#include <concepts>
#include <memory>

// The container keeps holders of every type behind one untyped record; the typed handles and
// overrides make these records.
namespace state_detail {

struct HolderBox {
    void* object = nullptr;
    // Set when the holder is a notifier: the container follows its `changed` signal.
    NotifierBase* notifier = nullptr;
    // Null for outside objects, which the container does not own.
    void (*destroy)(void* object) = nullptr;
};

template <class T> HolderBox outsideHolder(T* holder)
{
    HolderBox box;
    box.object = holder;
    if constexpr (std::derived_from<T, NotifierBase>) {
        box.notifier = holder;
    }
    return box;
}

template <class T> HolderBox ownedHolder(std::unique_ptr<T> holder)
{
    HolderBox box = outsideHolder(holder.release());
    if (box.object) {
        box.destroy = [](void* object) { delete static_cast<T*>(object); };
    }
    return box;
}

} // namespace state_detail
