import type { LucideIcon } from 'lucide-react';
import {
  Bot,
  CodeXml,
  KeyRound,
  MonitorSmartphone,
  MousePointerClick,
  Rocket,
  Sparkles,
  SquareTerminal,
} from 'lucide-react';

export interface GuideStep {
  icon: LucideIcon;
  title: string;
  body: string;
  tip?: string;
}

/** The four steps of the beginner's flow; step 02 names the relay website's domain. */
export function guideSteps(relayDomain: string): GuideStep[] {
  return [
    {
      icon: MousePointerClick,
      title: '选工具并安装',
      body: '打开顶部「工具管理」，用分类标签（命令行 / 智能体 / 桌面端 / 编辑器）或搜索框找到你要用的工具。还没装的卡片右下角有「一键安装」，点一下会弹出一个黑色窗口自动下载安装——首次可能会顺带把所需的运行环境（如 Node）一起装好，耐心等进度走完即可。',
      tip: '装完后 Orvane 会自动识别，卡片过几秒就从“未安装”变成“已安装”，无需手动操作；若长时间没变，再点右上角「刷新」或重启 Orvane。',
    },
    {
      icon: KeyRound,
      title: '填密钥',
      body:
        '点开已安装的工具卡片，会弹出配置框。在「澄岚密钥」框里粘贴你的密钥。还没有密钥？点框里的「还没有密钥？点此前往澄岚官网获取」会自动打开 ' +
        relayDomain +
        '，注册后在后台创建一个密钥，复制回来粘贴即可。',
      tip: '密钥每个工具单独保存、互不影响；换工具要各填一次。',
    },
    {
      icon: Sparkles,
      title: '选模型并测试',
      body: '在「模型」框输入要用的模型名（如 claude-sonnet-4-6），或点下面的常用标签快速填入。填好点「测试」——显示“连接成功”说明密钥和模型都可用；若报错，多半是这个密钥的套餐不支持该模型，换一个常用模型再测。',
      tip: '拿不准就用我们预填的默认模型，通常最稳。',
    },
    {
      icon: Rocket,
      title: '启动工具',
      body: '点「启动工具」：Orvane 会自动写好配置并打开该工具——命令行工具会弹出终端直接就能对话写码；桌面端 / 编辑器会直接打开。只想写配置不打开，可点「仅修改配置」。',
      tip: '建议用 Orvane 的「启动工具」按钮启动，接入最稳。',
    },
  ];
}

export const guideRoutes: readonly { name: string; desc: string }[] = [
  {
    name: '澄岚中转',
    desc: '用我们的固定中转线路，一个密钥畅享多家模型（Claude / GPT / 通义 等），无需各家单独注册。新手默认用这个。',
  },
  {
    name: '官方接口',
    desc: '直接用厂商自己的接口和密钥（如 Anthropic / OpenAI 官方）。已有官方账号的可切到这条。',
  },
];

export const guideCategories: readonly { icon: LucideIcon; name: string; desc: string }[] = [
  {
    icon: SquareTerminal,
    name: '命令行',
    desc: '在终端里对话写码，如 Claude Code、Codex CLI，最常用、最稳。',
  },
  { icon: Bot, name: '智能体', desc: '能自己拆任务、连续多步完成开发的自治工具，部分需要额外环境。' },
  {
    icon: MonitorSmartphone,
    name: '桌面端',
    desc: '图形界面的桌面 App，如 Claude / Codex 桌面端，安装包较大。',
  },
  { icon: CodeXml, name: '编辑器', desc: 'Cursor、VS Code 等 AI 代码编辑器，按说明在它自己设置里接入。' },
];

export const guideFaq: readonly { question: string; answer: string }[] = [
  {
    question: '配好了却连不上 / 报模型错误？',
    answer:
      '先在配置框点「测试」。若提示模型不可用，多半是该密钥套餐不含这个模型——换一个常用模型再测；用我们预填的默认模型通常最稳。',
  },
  {
    question: '安装时提示缺 winget / Node？',
    answer: '去「本机环境」点检测，把缺的运行环境一键补上，再回来重新安装工具即可。',
  },
  {
    question: '某些工具安装很慢？',
    answer:
      '标了「进阶」的工具需要 Rust / Go / Python 环境，安装会编译、比较慢，属正常；桌面端安装包较大（几百 MB），下载需要耐心等。',
  },
  {
    question: '密钥填错了 / 想换号？',
    answer:
      '重新点开工具卡片，把密钥框内容换成新的，再点一次「启动工具」即可覆盖——配置是“合并写入”，重复写不会出问题。',
  },
];

export const tutorialsIntro =
  '下面这些编辑器无法在 Orvane 里一键自动配置（产品限制）。多数可手动接入中转，个别（如 Qoder）只能用厂商自带密钥——点开看各自说明即可。';

/** The host of a web address, as named in the guide; the text itself when it is not an address. */
export function domainOf(url: string): string {
  try {
    return new URL(url).host;
  } catch {
    return url;
  }
}
