/*
 * The constructor only hands its parent to QObject, which owns it.
 */
#include "features/auth/presentation/widgets/auth_styles.h"

AuthStyles::AuthStyles(QObject* parent)
    : QObject(parent)
{}
