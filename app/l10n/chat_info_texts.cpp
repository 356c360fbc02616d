/*
 * Supplies the wording of the pages reached from a chat: its settings, members, group to-dos,
 * group creation and reports. One constant array holds all of them, with key prefixes such as
 * groupTodo, addMember, createGroup and report marking the page a row belongs to. Each row is a
 * key with its Chinese, Russian and English text in that order. chatInfoTexts() returns the array
 * whole, so names and counts are still `%1` at that point and have to be filled in by the caller.
 */
#include "l10n/chat_info_texts.h"

namespace {

// addMemberNameSeparator goes with addMemberNotAdded: several names are joined first and then take
// the place of the single `%1`. For Ann and Bo the English reads "Could not add to the group: Ann,
// Bo", while Chinese joins them as "Ann、Bo". removeMemberQuestion has the name in mid-sentence,
// which is why it is one text with a placeholder and not two halves. The limit of 30 characters in
// chatInfoNameTooLong is part of the words and has to follow the check it reports. Brackets are
// also per language: the Chinese member title uses full-width ones.
constexpr LocalizedText kTexts[] = {
    // Chat info
    {u"chatInfoGroupTitle", u"聊天信息 (%1)", u"Информация о чате (%1)", u"Chat info (%1)"},
    {u"chatInfoC2cTitle", u"聊天详情", u"Детали чата", u"Chat details"},
    {u"chatInfoAdd", u"添加", u"Добавить", u"Add"},
    {u"chatInfoGroupName", u"群名称", u"Название группы", u"Group name"},
    {u"chatInfoSearchHistory", u"搜索聊天记录", u"Поиск в истории чата", u"Search chat history"},
    {u"chatInfoMute", u"消息免打扰", u"Отключить уведомления", u"Mute notifications"},
    {u"chatInfoPin", u"置顶聊天", u"Закрепить чат", u"Pin chat"},
    {u"chatInfoBlock", u"拉黑该用户", u"Заблокировать пользователя", u"Block this user"},
    {u"chatInfoReport", u"投诉", u"Жалоба", u"Report"},
    {u"chatInfoBlockFailed", u"拉黑设置更新失败，请重试",
     u"Не удалось изменить блокировку. Попробуйте ещё раз.",
     u"Could not update the block setting. Please try again."},
    {u"chatInfoRenameFailed", u"修改群聊名称失败，请稍后重试",
     u"Не удалось изменить название группы. Повторите попытку.",
     u"Failed to update group name. Please try again."},
    {u"chatInfoEditGroupName", u"修改群聊名称", u"Изменить название группы", u"Edit group name"},
    {u"chatInfoEnterGroupName", u"请输入群聊名称", u"Введите название группы", u"Enter group name"},
    {u"chatInfoCancel", u"取消", u"Отмена", u"Cancel"},
    {u"chatInfoSave", u"保存", u"Сохранить", u"Save"},
    {u"chatInfoNameEmpty", u"群聊名称不能为空", u"Название группы не может быть пустым",
     u"Group name cannot be empty"},
    {u"chatInfoNameTooLong", u"群聊名称不能超过 30 个字符",
     u"Название группы не должно превышать 30 символов",
     u"Group name must be 30 characters or fewer"},
    // Members
    {u"groupMembersTitle", u"群成员（%1）", u"Участники группы (%1)", u"Group members (%1)"},
    {u"groupMembersRemove", u"移除", u"Удалить", u"Remove"},
    {u"groupMembersViewAll", u"查看全部成员", u"Все участники", u"View all members"},
    // To-dos
    {u"groupTodoPageTitle", u"待办 (%1)", u"Задачи (%1)", u"To-do (%1)"},
    {u"groupTodoPageEmpty", u"暂无待办", u"Задач пока нет", u"No to-do items yet"},
    {u"groupTodoMarkComplete", u"标记完成", u"Отметить выполненным", u"Mark complete"},
    {u"groupTodoDelete", u"删除", u"Удалить", u"Delete"},
    // Adding members
    {u"addMemberTitle", u"添加成员", u"Добавить участника", u"Add member"},
    {u"addMemberDone", u"完成", u"Готово", u"Done"},
    {u"addMemberInvite", u"邀请成员", u"Пригласить участников", u"Invite members"},
    {u"addMemberSearchHint", u"输入手机号搜索用户", u"Поиск по номеру телефона",
     u"Search by phone number"},
    {u"addMemberSearch", u"搜索", u"Поиск", u"Search"},
    {u"addMemberRetry", u"重试", u"Повторить", u"Retry"},
    {u"addMemberNobody", u"在上方搜索并添加成员", u"Найдите и добавьте участников выше",
     u"Search and add members above"},
    {u"addMemberFailed", u"添加成员失败", u"Не удалось добавить участника",
     u"Failed to add member"},
    {u"addMemberNotAdded", u"以下用户未能加入群聊：%1", u"Не удалось добавить в группу: %1",
     u"Could not add to the group: %1"},
    {u"addMemberNameSeparator", u"、", u", ", u", "},
    // Removing members
    {u"removeMembersTitle", u"移除成员", u"Удалить участников", u"Remove members"},
    {u"removeMembersHint", u"点击成员将其移出群聊",
     u"Нажмите на участника, чтобы удалить его из группы",
     u"Tap a member to remove them from the group"},
    {u"removeMembersNone", u"暂无可移除的成员", u"Нет участников для удаления",
     u"No members can be removed"},
    {u"removeMemberQuestion", u"确定将 %1 移出群聊吗？", u"Удалить %1 из этой группы?",
     u"Remove %1 from this group?"},
    {u"removeMemberFailed", u"移除成员失败", u"Не удалось удалить участника",
     u"Failed to remove member"},
    // Creating a work group
    {u"createGroupTitle", u"创建工作群", u"Создать рабочую группу", u"Create work group"},
    {u"createGroupCreate", u"创建", u"Создать", u"Create"},
    {u"createGroupNameHint", u"请输入工作群名称（选填）",
     u"Введите название рабочей группы (необязательно)", u"Enter work group name (optional)"},
    {u"createGroupUntitled", u"工作群", u"Рабочая группа", u"Work group"},
    {u"createGroupFirstMessage", u"群聊已创建，开始聊天吧", u"Группа создана. Начните общение!",
     u"Group created. Start chatting!"},
    {u"createGroupFailed", u"创建工作群失败", u"Не удалось создать рабочую группу",
     u"Failed to create work group"},
    // Reporting
    {u"reportWhat", u"投诉内容", u"Причина жалобы", u"What are you reporting"},
    {u"reportDetails", u"具体描述", u"Подробное описание", u"Details"},
    {u"reportDetailsHint", u"补充详细说明，便于我们更快核实处理（选填）",
     u"Опишите подробнее, чтобы мы быстрее разобрались (необязательно)",
     u"Add details so we can review this faster (optional)"},
    {u"reportSubmit", u"提交", u"Отправить", u"Submit"},
    {u"reportPickFirst", u"请先选择投诉内容", u"Сначала выберите причину жалобы.",
     u"Pick what you are reporting first."},
    {u"reportSubmitted", u"投诉已提交，我们会尽快核实处理",
     u"Жалоба отправлена. Мы скоро её рассмотрим.",
     u"Report submitted. We will review it shortly."},
    {u"reportFailed", u"投诉提交失败，请重试", u"Не удалось отправить жалобу. Попробуйте ещё раз.",
     u"Could not submit the report. Please try again."},
    {u"reportReasonSpam", u"垃圾营销", u"Спам или реклама", u"Spam or unwanted ads"},
    {u"reportReasonHarassment", u"骚扰辱骂", u"Оскорбления или травля", u"Harassment or abuse"},
    {u"reportReasonFraud", u"欺诈骗钱", u"Мошенничество", u"Scam or fraud"},
    {u"reportReasonExplicit", u"色情低俗", u"Материалы для взрослых", u"Explicit content"},
    {u"reportReasonIllegal", u"违法违规", u"Противоправные действия", u"Illegal activity"},
    {u"reportReasonOther", u"其他", u"Другое", u"Something else"},
};

} // namespace

// Some texts here exist a second time under another key. chatInfoBlock and chatInfoBlockFailed
// match userProfileBlock and userProfileBlockFailed in contactsTexts(), and createGroupUntitled
// matches chatPageWorkGroup in chatPageTexts(). Rewording one of a pair leaves the two pages
// saying different things.
TextTable chatInfoTexts()
{
    // The array is constant-initialized, so the table can be requested even while other static
    // objects are still being set up.
    return kTexts;
}
