#include "AutomationError.h"

namespace tobrane::automation {

AutomationError::AutomationError(ErrorKind kind, const QString& detail)
    : std::runtime_error(detail.toStdString()), kind_(kind), detail_(detail) {}

QString Describe(ErrorKind kind) {
    switch (kind) {
        case ErrorKind::FileMissing:
            return QStringLiteral("文件不存在");
        case ErrorKind::PasswordProtected:
            return QStringLiteral("文档受密码保护");
        case ErrorKind::Unreadable:
            return QStringLiteral("文档无法读取或已损坏");
        case ErrorKind::WriteFailed:
            return QStringLiteral("文件无法写入");
        case ErrorKind::ServerGone:
            return QStringLiteral("文字处理程序意外退出");
        case ErrorKind::TimedOut:
            return QStringLiteral("文字处理程序响应超时");
        case ErrorKind::TooMuchMemory:
            return QStringLiteral("文档占用内存过多");
        case ErrorKind::CallFailed:
            break;
    }
    return QStringLiteral("文字处理程序调用失败");
}

}  // namespace tobrane::automation
