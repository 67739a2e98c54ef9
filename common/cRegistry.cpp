#include "common/cRegistry.h"

#include "common/NumberText.h"
#include "common/globals.h"
#include "platform/core/registry.h"
#include "platform/ui/responder.h"

namespace reg = platform::registry;

namespace {

platform::Result<> NoRootKey(const QString& strPath)
{
    return platform::Result<>::failure(QStringLiteral("The registry key \"%1\" names no root key.").arg(strPath));
}

// The value as a 32-bit whole number the way a number conversion takes it:
// numbers directly, text with blanks around a decimal number; halves round to
// even. Anything else, or a number out of range, is 0.
int32_t ToLong(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Double:
    case QMetaType::Float:
    case QMetaType::Bool: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        return ok ? WholeNumber(number).value_or(0) : 0;
    }
    default:
        return WholeNumber(value.toString()).value_or(0);
    }
}

} // namespace

std::optional<QString> cRegistry::GetRootKey(const QString& strPath)
{
    const qsizetype slash = strPath.indexOf(QLatin1Char('\\'));
    if (slash < 0 || !reg::isRootName(strPath.left(slash)))
        return std::nullopt;
    return strPath.left(slash);
}

std::optional<QString> cRegistry::GetSubKeyPath(const QString& strPath)
{
    const qsizetype slash = strPath.indexOf(QLatin1Char('\\'));
    if (slash < 0)
        return std::nullopt;
    return strPath.mid(slash + 1);
}

std::optional<QString> cRegistry::KeyPath(const QString& strPath)
{
    const auto root = GetRootKey(strPath);
    const auto sub = GetSubKeyPath(strPath);
    if (!root || !sub)
        return std::nullopt;
    return sub->isEmpty() ? *root : *root + QLatin1Char('\\') + *sub;
}

platform::Result<> cRegistry::Deletekey(const QString& strKeyPath) const
{
    const auto sub = GetSubKeyPath(strKeyPath);
    const auto key = KeyPath(strKeyPath);
    if (!key)
        return NoRootKey(strKeyPath);
    if (!sub || sub->isEmpty())
        return platform::Result<>::failure(
            QStringLiteral("The registry root key \"%1\" cannot be deleted.").arg(strKeyPath));
    return reg::deleteKey(*key);
}

QVariant cRegistry::ReadValue(const QString& strValuePath, const QString& strValueName) const
{
    // Reading needs no write access, so values under HKEY_LOCAL_MACHINE read
    // for every user.
    const auto key = KeyPath(strValuePath);
    if (!key)
        return DataNotFoundString;
    const auto value = reg::queryValue(*key, strValueName);
    if (!value)
        return DataNotFoundString;
    switch (value->type) {
    case reg::ValueType::String:
    case reg::ValueType::ExpandString: {
        // A text stored with its terminator loses it; nothing else is cut.
        QString text = value->text;
        if (text.endsWith(QChar(0)))
            text.chop(1);
        return text;
    }
    case reg::ValueType::Dword:
        return static_cast<int>(static_cast<int32_t>(value->number));
    default:
        return DataNotFoundString;
    }
}

platform::Result<> cRegistry::WriteValue(const QString& strValuePath, const QString& strValueName,
                                         const QVariant& vntValue, int uValueType) const
{
    const auto key = KeyPath(strValuePath);
    if (!key)
        return NoRootKey(strValuePath);
    if (platform::Result<> created = reg::createKey(*key); !created)
        return created;
    reg::Value value;
    if (uValueType == 4) {
        value.type = reg::ValueType::Dword;
        value.number = static_cast<uint32_t>(ToLong(vntValue));
    } else {
        // The store keeps texts without their terminator, so the text is the
        // same whether the caller counted the terminator (type 1) or not.
        value.type = reg::ValueType::String;
        value.text = vntValue.toString();
    }
    if (platform::Result<> set = reg::setValue(*key, strValueName, value); !set)
        return set;
    return reg::flush();
}

// The host's Wine prefix is read too; what of it could not be read is told
// the same way.
static void ShowWinePrefixProblem(const QString& title)
{
    const QStringList problems = reg::prefixLoadProblems();
    if (problems.isEmpty())
        return;
    const QString text = problems.join(QLatin1Char('\n')) +
                         QStringLiteral("\n\nWhat could be read of the host's Wine registry is used; its files are "
                                        "never written.");
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, title);
}

void ShowRegistryStoreProblem(const QString& title)
{
    const auto problem = reg::loadProblem();
    if (!problem) {
        ShowWinePrefixProblem(title);
        return;
    }
    QString text = problem->reason;
    if (problem->damaged) {
        const QString name = problem->file.mid(problem->file.lastIndexOf(QLatin1Char('/')) + 1);
        text += QStringLiteral("\n\nWhat could be read is used. The damaged store is kept beside it as "
                               "\"%1.damaged-<date>-<time>\" before it is next saved.")
                    .arg(name);
    } else {
        text += QStringLiteral("\n\nThe settings kept in it are not used, and it is not written over.");
    }
    platform::ui::msgBox(text, platform::ui::Buttons::OK, platform::ui::MessageIcon::Exclamation, 1, title);
    ShowWinePrefixProblem(title);
}
