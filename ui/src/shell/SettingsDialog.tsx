import { useEffect, useState } from 'react';
import { X } from 'lucide-react';
import { SegmentedSwitch } from '../components/SegmentedSwitch';
import { chooseTheme, currentTheme, type Theme } from './theme';

interface SettingsDialogProps {
  isOpen: boolean;
  onClose: () => void;
}

const themeSegments: readonly { value: Theme; label: string }[] = [
  { value: 'dark', label: '深色' },
  { value: 'light', label: '浅色' },
];

export function SettingsDialog({ isOpen, onClose }: SettingsDialogProps) {
  const [theme, setTheme] = useState<Theme>(currentTheme);

  useEffect(() => {
    if (isOpen) setTheme(currentTheme());
  }, [isOpen]);

  if (!isOpen) return null;

  const pick = (value: Theme) => {
    chooseTheme(value);
    setTheme(value);
  };

  return (
    <div
      className="modal-layer fixed inset-0 z-[9998] flex animate-ov-fade items-center justify-center bg-black/60 backdrop-blur-sm"
      onClick={(event) => {
        if (event.target === event.currentTarget) onClose();
      }}
    >
      <div
        role="dialog"
        aria-label="设置"
        className="w-[420px] max-w-[90vw] animate-ov-pop rounded-xl border border-cyber-border bg-cyber-surface shadow-2xl"
      >
        <div className="flex items-center justify-between border-b border-cyber-border px-5 py-3.5">
          <span className="font-bold text-cyber-text">设置</span>
          <button
            type="button"
            aria-label="关闭"
            onClick={onClose}
            className="rounded-md p-1 text-cyber-text-muted hover:bg-cyber-elevated hover:text-cyber-text"
          >
            <X size={16} />
          </button>
        </div>
        <div className="space-y-5 px-5 py-4">
          <div>
            <div className="mb-2 text-sm text-cyber-text-secondary">外观主题</div>
            <SegmentedSwitch segments={themeSegments} value={theme} onChange={pick} textSize="text-sm" />
          </div>
          <div className="text-xs text-cyber-text-muted">
            <div>Orvane</div>
            <div>统一管理 AI 编程工具的接入与模型切换。</div>
          </div>
        </div>
      </div>
    </div>
  );
}
