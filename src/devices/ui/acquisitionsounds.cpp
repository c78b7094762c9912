/*
 * Plays the acquisition tones. A listener set through SetSoundListener takes every request in
 * place of playing. Otherwise each tone's WAV bytes are written once into a temporary folder and
 * played through a QSoundEffect cached under a key. The listener and the bank are both function
 * statics, created at first use and kept for the run.
 */
#include "devices/ui/acquisitionsounds.h"

#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QPointer>
#include <QSoundEffect>
#include <QTemporaryDir>
#include <QUrl>

#include <memory>

namespace {

TSoundListener &soundListener()
{
    static TSoundListener listener;
    return listener;
}

// The generated tones as WAV files in a folder of their own, for the run.
class TSoundBank
{
public:
    QSoundEffect *effect(TAcquisitionSound sound, bool mmSystem)
    {
        // Each sound gets one key for plain output and the next for the sound card: a sound of
        // value 3 gives keys 6 and 7.
        const int key = int(sound) * 2 + (mmSystem ? 1 : 0);
        // The QPointer reads as null if the effect was deleted, and a new one is then made.
        if (QSoundEffect *known = m_effects.value(key))
            return known;
        const QByteArray wav = AcquisitionSoundWav(sound, mmSystem);
        // On an empty WAV or an unusable folder nothing is cached, so the next call tries again.
        if (wav.isEmpty() || !m_folder.isValid())
            return nullptr;
        const QString path = m_folder.filePath(QStringLiteral("sound%1.wav").arg(key));
        QFile file(path);
        if (!file.open(QIODevice::WriteOnly) || file.write(wav) != wav.size())
            return nullptr;
        file.close();
        // The application owns the effects, so they outlive any window that plays them.
        auto *effect = new QSoundEffect(QCoreApplication::instance());
        effect->setSource(QUrl::fromLocalFile(path));
        m_effects.insert(key, effect);
        return effect;
    }

private:
    QTemporaryDir m_folder;
    QHash<int, QPointer<QSoundEffect>> m_effects;
};

} // namespace

void SetSoundListener(TSoundListener listener)
{
    soundListener() = std::move(listener);
}

void WindowsBeep(TAcquisitionSound sound, bool mmSystem)
{
    if (soundListener()) {
        soundListener()(sound, mmSystem);
        return;
    }
    static TSoundBank bank;
    if (QSoundEffect *effect = bank.effect(sound, mmSystem))
        effect->play();
}
