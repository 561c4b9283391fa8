#pragma once
// The framework library's start and stop: its windows that others create by class name enter the class registry
// when the program starts and leave it at the end.
namespace QzFramework {
void Start();
void Stop();
}  // namespace QzFramework
