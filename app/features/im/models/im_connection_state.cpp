/*
 * Each factory starts from the default, disconnected state and fills only the status and the one
 * field that belongs to it, so a sign-in record and an error key do not occur together.
 */
#include "features/im/models/im_connection_state.h"

ImConnectionState ImConnectionState::connecting()
{
    ImConnectionState state;
    state.m_status = ImConnectionStatus::connecting;
    return state;
}

ImConnectionState ImConnectionState::connected(ImUserSig userSig)
{
    ImConnectionState state;
    state.m_status = ImConnectionStatus::connected;
    state.m_userSig = std::move(userSig);
    return state;
}

ImConnectionState ImConnectionState::failed(QString errorKey)
{
    ImConnectionState state;
    state.m_status = ImConnectionStatus::failed;
    state.m_errorKey = std::move(errorKey);
    return state;
}
