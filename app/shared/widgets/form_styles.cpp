/*
 * Defines the constructor, which just passes the parent to QObject.
 */
#include "shared/widgets/form_styles.h"

FormStyles::FormStyles(QObject* parent)
    : QObject(parent)
{}
