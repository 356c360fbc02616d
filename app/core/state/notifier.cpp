#include "core/state/notifier.h"

NotifierBase::~NotifierBase() = default;
