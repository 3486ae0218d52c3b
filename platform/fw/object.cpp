/*
 * Defines the root class's run-time descriptor and the function that throws CResourceException.
 */
#include "platform/fw/object.h"

const CRuntimeClass CObject::classCObject{"CObject", nullptr};
const CRuntimeClass* CObject::GetRuntimeClass() const { return &classCObject; }

void AfxThrowResourceException() { throw CResourceException(); }
