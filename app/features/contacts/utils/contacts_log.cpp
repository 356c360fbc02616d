/*
 * Defines the one instance of the category, with its messages on unless logging rules turn them
 * off.
 */
#include "features/contacts/utils/contacts_log.h"

Q_LOGGING_CATEGORY(lcContacts, "varmesh.contacts")
