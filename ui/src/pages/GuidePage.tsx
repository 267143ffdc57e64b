import type { ReactNode } from 'react';
import { CircleHelp, Lightbulb, Rocket } from 'lucide-react';
import { useTools } from '../state/ToolsProvider';
import { tutorialDefinitions } from '../data/tools';
import { EditorTutorials } from './EditorTutorials';
import { domainOf, guideCategories, guideFaq, guideRoutes, guideSteps } from './guideContent';

const card = 'rounded-[14px] border border-cyber-border bg-cyber-surface shadow-cyber-card';

export function GuideSection({ label, children }: { label: string; children: ReactNode }) {
  return (
    <section>
      <h2 className="mb-3 font-mono text-[11px] uppercase tracking-[0.18em] text-cyber-text-muted">
        {label}
      </h2>
      {children}
    </section>
  );
}

export function GuidePage() {
  const { appSettings, catalogue } = useTools();
  const relayDomain = appSettings ? domainOf(appSettings.relayWebsite) : '澄岚官网';
  return (
    <div className="space-y-6 pb-4">
      <div className="flex items-center gap-4 rounded-2xl border border-cyber-accent/25 bg-cyber-accent/5 p-5">
        <div className="flex h-11 w-11 shrink-0 items-center justify-center rounded-xl bg-cyber-accent">
          <Rocket size={20} className="text-cyber-on-accent" />
        </div>
        <div>
          <div className="text-[16px] font-extrabold text-cyber-text">四步上手，几分钟用起来</div>
          <p className="text-[13px] text-cyber-text-secondary">
            整个流程就一条线：
            <span className="font-semibold text-cyber-text"> 选工具 → 填密钥 → 选模型 → 启动</span>
            。下面每一步都有详细说明，照着做就行。
          </p>
        </div>
      </div>

      <GuideSection label="详细步骤">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          {guideSteps(relayDomain).map((step, index) => (
            <div key={step.title} className={`flex gap-3.5 p-4 ${card}`}>
              <div className="flex shrink-0 flex-col items-center gap-1.5">
                <div className="flex h-9 w-9 items-center justify-center rounded-xl bg-cyber-accent/10">
                  <step.icon size={18} className="text-cyber-accent" />
                </div>
                <span className="font-mono text-[11px] text-cyber-text-muted">{`0${index + 1}`}</span>
              </div>
              <div className="min-w-0 flex-1 space-y-2">
                <div className="text-[15px] font-bold text-cyber-text">{step.title}</div>
                <p className="text-[13px] text-cyber-text-secondary">{step.body}</p>
                {step.tip && (
                  <div className="flex gap-2 rounded-[10px] bg-cyber-elevated px-3 py-2">
                    <Lightbulb size={14} className="mt-0.5 shrink-0 text-cyber-accent" />
                    <span className="text-[12.5px] text-cyber-text">{step.tip}</span>
                  </div>
                )}
              </div>
            </div>
          ))}
        </div>
      </GuideSection>

      <GuideSection label="两条接入线路">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          {guideRoutes.map((route) => (
            <div key={route.name} className={`p-4 ${card}`}>
              <div className="text-[14px] font-bold text-cyber-text">{route.name}</div>
              <p className="mt-1 text-[12.5px] text-cyber-text-secondary">{route.desc}</p>
            </div>
          ))}
        </div>
      </GuideSection>

      <GuideSection label="工具分类怎么选">
        <div className="grid grid-cols-1 gap-3 sm:grid-cols-2">
          {guideCategories.map((category) => (
            <div key={category.name} className={`flex gap-3 p-4 ${card}`}>
              <div className="flex h-9 w-9 shrink-0 items-center justify-center rounded-xl bg-cyber-elevated">
                <category.icon size={18} className="text-cyber-text-secondary" />
              </div>
              <div className="min-w-0">
                <div className="text-[13.5px] font-bold text-cyber-text">{category.name}</div>
                <p className="mt-0.5 text-[12.5px] text-cyber-text-secondary">{category.desc}</p>
              </div>
            </div>
          ))}
        </div>
      </GuideSection>

      <GuideSection label="常见问题">
        <div className="grid grid-cols-1 gap-2.5 sm:grid-cols-2">
          {guideFaq.map((entry) => (
            <div key={entry.question} className={`p-4 ${card}`}>
              <div className="flex items-center gap-2">
                <CircleHelp size={15} className="shrink-0 text-cyber-accent" />
                <span className="text-[13.5px] font-bold text-cyber-text">{entry.question}</span>
              </div>
              <p className="mt-1 pl-[23px] text-[12.5px] text-cyber-text-secondary">{entry.answer}</p>
            </div>
          ))}
        </div>
      </GuideSection>

      {tutorialDefinitions(catalogue).length > 0 && (
        <GuideSection label="编辑器接入中转教程">
          <EditorTutorials />
        </GuideSection>
      )}
    </div>
  );
}
