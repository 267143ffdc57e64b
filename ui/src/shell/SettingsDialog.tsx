import { useEffect, useState } from 'react';
import { Modal, ModalHeader } from '../components/Modal';
import { SegmentedSwitch } from '../components/SegmentedSwitch';
import { chooseTheme, readStoredTheme, type ThemeChoice } from './theme';

interface SettingsDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const themeSegments: readonly { value: ThemeChoice; label: string }[] = [
  { value: 'dark', label: '深色' },
  { value: 'light', label: '浅色' },
  { value: 'system', label: '跟随系统' },
];

export function SettingsDialog({ isOpen, onClose }: SettingsDialogProps) {
  const [theme, setTheme] = useState<ThemeChoice>(readStoredTheme);

  useEffect(() => {
    if (isOpen) setTheme(readStoredTheme());
  }, [isOpen]);

  const pick = (value: ThemeChoice) => {
    chooseTheme(value);
    setTheme(value);
  };

  return (
    <Modal
      open={isOpen}
      onClose={onClose}
      layerClass="z-[9998] bg-black/60 backdrop-blur-sm"
      boxClass="w-[420px] max-w-[90vw] rounded-xl"
    >
      <ModalHeader title="设置" onClose={onClose} />
      <div className="space-y-5 px-5 py-4">
        <div>
          <div className="mb-2 text-sm text-cyber-text-secondary">外观主题</div>
          <SegmentedSwitch label="外观主题" segments={themeSegments} value={theme} onChange={pick} textSize="text-sm" />
        </div>
        <div className="text-xs text-cyber-text-muted">
          <div>Orvane</div>
          <div>统一管理 AI 编程工具的接入与模型切换。</div>
        </div>
      </div>
    </Modal>
  );
}
