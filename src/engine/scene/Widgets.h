#pragma once
// Every widget at once, for screen files.

#include "engine/audio/SoundSource.h"
#include "engine/scene/Button.h"
#include "engine/scene/Dropdown.h"
#include "engine/scene/GroupOpacity.h"
#include "engine/scene/Image.h"
#include "engine/scene/Label.h"
#include "engine/scene/Node.h"
#include "engine/scene/ParticleEmitter.h"
#include "engine/scene/RectMask.h"
#include "engine/scene/ScrollView.h"
#include "engine/scene/Slider.h"
#include "engine/scene/Sprite.h"
#include "engine/scene/Template.h"
#include "engine/scene/TextField.h"
