#include "FileListCommands.h"
